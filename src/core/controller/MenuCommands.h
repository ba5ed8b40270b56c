#pragma once

#include "ProgramContext.h"
#include "controller/SettingsLoader.h"

namespace tapemill {

// The commands of the menu and the settings button that no other part owns,
// and the ways the user ends the program.
class MenuCommands {
public:
    MenuCommands(ProgramContext& context, SettingsLoader& loader);

    void StopCommand();
    void StartCommand();
    void SettingsButton();
    void SettingsCommand();
    void TogglePower();
    void OpenFolder();
    void OpenHomePage();
    void OpenReportPage();
    void Exit();
    void CloseRequested();

private:
    ProgramContext& m_context;
    MainState& m_state;
    SettingsLoader& m_loader;
};

} // namespace tapemill
