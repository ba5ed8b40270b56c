#pragma once

#include "app/MainState.h"
#include "app/MainWindowView.h"
#include "app/ProgramDialogs.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"

namespace tapemill {

// What the main window's parts share for the whole run: the platform, the
// state, the settings file, the window and the start-up dialogs.
struct ProgramContext {
    Platform& platform;
    MainState& state;
    SettingsStore& settings;
    MainWindowView& view;
    ProgramDialogs& dialogs;
};

} // namespace tapemill
