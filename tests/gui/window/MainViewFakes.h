#pragma once

#include "MainWindowView.h"

#include <QList>
#include <optional>

namespace tapemill::test {

// Records what a view passes on.
class RecordingCommands : public MainCommands {
public:
    void onTimer() override { ++ticks; }
    void onMenu(MenuEntry entry) override { menus.append(entry); }
    void onSettingsButton() override { ++settingsButton; }
    void onCloseRequested() override { ++closeRequests; }

    int ticks = 0;
    QList<MenuEntry> menus;
    int settingsButton = 0;
    int closeRequests = 0;
};

// Stands in for the end of the process.
struct RecordedExit {
    std::optional<int> code;
    auto recorder()
    {
        return [this](int exitCode) { code = exitCode; };
    }
};

} // namespace tapemill::test
