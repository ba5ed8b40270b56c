#pragma once

#include "ProgramContext.h"
#include "controller/MenuCommands.h"
#include "controller/SettingsLoader.h"
#include "cycle/ConversionJob.h"
#include "cycle/FollowUps.h"
#include "cycle/PollingCycle.h"
#include "transfer/Transfer.h"

#include <optional>

namespace tapemill {

// The main window's logic: start-up, and every tick and command the window
// passes on.
class MainController : public MainCommands {
public:
    explicit MainController(ProgramContext& context);

    // The start-up steps up to and including the first polling cycle.
    void Load();

    void onTimer() override;
    void onMenu(MenuEntry entry) override;
    void onSettingsButton() override;
    void onCloseRequested() override;

    // The exit status once the program has ended; only a window that
    // returns from ending the process (tests) lets anyone see it. A tick or
    // command that comes after the end does nothing.
    std::optional<int> exitCode() const { return m_exitCode; }
    // Where the countdown to stand-by is, for tests.
    const StandbyCountdown& standby() const { return m_cycle.standby(); }

private:
    void CheckEncoder();
    void AcquireInstanceLock();
    template <typename Work>
    void run(Work work);
    void endAfterFailure(const QString& reason);

    ProgramContext& m_context;
    Transfer m_transfer;
    FollowUps m_followUps;
    ConversionJob m_job;
    PollingCycle m_cycle;
    SettingsLoader m_loader;
    MenuCommands m_commands;
    std::optional<int> m_exitCode;
    bool m_started = false; // start-up is over: a failure no longer ends the program
};

} // namespace tapemill
