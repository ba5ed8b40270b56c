#pragma once

#include "MainState.h"
#include "MainWindowView.h"
#include "Platform.h"
#include "ProgramDialogs.h"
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
