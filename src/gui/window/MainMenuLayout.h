#pragma once

#include "MessageId.h"

#include <array>

namespace tapemill {

// One entry of the menu mnuFile as the main window is designed.
struct MenuItemDesign {
    const char* objectName;
    MessageId captionId; // caption given at start-up
    bool enabled;
    bool checkable;
    bool checked;
};

// The entries of mnuFile, top to bottom.
inline constexpr std::array<MenuItemDesign, 8> kMainMenuItems{{
    {"mnuSettings", MessageId::SettingsWhileRunning, false, false, false},
    {"mnuPower", MessageId::MenuStandby, true, true, true},
    {"mnuStop", MessageId::Stop, true, false, false},
    {"mnuStart", MessageId::Running, false, false, false},
    {"mnuOpenFolder", MessageId::OpenFolder, true, false, false},
    {"mnuOpenUrl", MessageId::MenuWebsite, true, false, false},
    {"mnuBugReport", MessageId::MenuBugReport, true, false, false},
    {"mnuExit", MessageId::MenuExit, true, false, false},
}};

} // namespace tapemill
