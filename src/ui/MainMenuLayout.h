#pragma once

#include <array>

namespace tapemill {

// One entry of the menu mnuFile as the main window is designed.
struct MenuItemDesign {
    const char* objectName;
    int captionId; // caption given at start-up
    bool enabled;
    bool checkable;
    bool checked;
};

// The entries of mnuFile, top to bottom.
inline constexpr std::array<MenuItemDesign, 8> kMainMenuItems{{
    {"mnuSettings", 102, false, false, false},
    {"mnuPower", 107, true, true, true},
    {"mnuStop", 115, true, false, false},
    {"mnuStart", 114, false, false, false},
    {"mnuOpenFolder", 119, true, false, false},
    {"mnuOpenUrl", 113, true, false, false},
    {"mnuBugReport", 109, true, false, false},
    {"mnuExit", 106, true, false, false},
}};

// Message ids of the main window's other texts.
namespace msg {
constexpr int kMenuFile = 100;
constexpr int kStatusLabel = 101;
constexpr int kSettingsButton = 102;
} // namespace msg

} // namespace tapemill
