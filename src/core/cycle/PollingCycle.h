#pragma once

#include "ProgramContext.h"
#include "cycle/ConversionJob.h"
#include "cycle/ConvertLoop.h"
#include "cycle/FollowUps.h"
#include "cycle/StandbyCountdown.h"
#include "cycle/StartGate.h"
#include "cycle/TargetListing.h"
#include "cycle/TickScope.h"
#include "cycle/TrayCheck.h"

namespace tapemill {

// The polling cycle: the tick of Timer1, every 2 s.
//
// The steps of a tick, in order:
//  1. a taskbar that was restarted gets the tray icon again; without a tray
//     host the window is shown (TrayCheck); while stopped the tick ends here;
//  2. the recorder's dialog is dismissed; a tick still running (see below)
//     ends the new one here;
//  3. the follow-ups still to do are made: those the last run left undone,
//     copies whose destination can now take them, those a Stop cut short;
//     sources kept for a writer are deleted once none can hold them
//     (FollowUps);
//  4. one listing of the target folder serves the whole tick (TargetListing);
//  5. the folder is claimed, and the tick waits for the start time (run
//     once) or for recordings being written (run always) (StartGate);
//  6. the movie files without output and the converted sources that grew
//     are chosen (chooseConversions);
//  7. they are converted one by one (ConvertLoop, ConversionJob);
//  8. a run-once run ends, and the countdown to stand-by goes on
//     (StandbyCountdown).
// Each step says whether the tick goes on; TickScope ends every tick in one
// place.
//
// What runs inside a tick: every wait in it (the encoder's progress, a copy,
// a deletion tried again, a message box) lets the window's events run, so
// later ticks, Stop, Start, Settings and Exit run re-entrantly inside the
// tick that waits. MainState::bInCycle keeps a nested tick from starting a
// second cycle (it only dismisses the recorder's dialog), and every loop of
// a tick looks at bStopped after each wait.
// Who writes the flags: bInCycle, TickScope (set for the tick, cleared at
// its end), and the encoder's run on Stop (cleared at once, so that Settings
// can be used while the encoder stops); bStopped, the Stop and Start
// commands (MenuCommands).
class PollingCycle {
public:
    PollingCycle(ProgramContext& context, ConversionJob& job, FollowUps& followUps);

    void Timer();

    const StandbyCountdown& standby() const { return m_standby; }

private:
    Step runSteps();

    ProgramContext& m_context;
    MainState& m_state;
    FollowUps& m_followUps;
    StartGate m_gate;
    TrayCheck m_trayCheck;
    StandbyCountdown m_standby;
    ConvertLoop m_loop;
    TargetListing m_lastListing; // serves again while the folder's entries are the same
};

} // namespace tapemill
