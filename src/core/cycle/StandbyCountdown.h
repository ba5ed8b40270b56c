#pragma once

#include "ProgramContext.h"
#include "cycle/TargetListing.h"

#include <QDateTime>
#include <optional>

namespace tapemill {

// The end of a tick: a run-once run ends, and once something was converted
// the program counts down for two minutes of ticks and then asks for
// stand-by, if the menu's stand-by entry is checked. The countdown holds
// while a recording is being written.
class StandbyCountdown {
public:
    static constexpr int kStandbyTicks = 60;
    static constexpr int kStandbyLimitSeconds = 150;

    explicit StandbyCountdown(ProgramContext& context);

    // A conversion ended: the countdown begins afresh.
    void armAfterConversion();
    // A hold of the set-up stopped refusing stand-by: an armed countdown
    // starts afresh, as its limit passed while it waited.
    void resumeAfterHold();
    // The last steps of a tick that converted all it could.
    void endOfTick(const TargetListing& listing);

    bool armed() const { return m_bStandbyArmed; }
    int ticks() const { return m_nStandbyTicks; }
    std::optional<QDateTime> limit() const { return m_dtStandbyLimit; }

private:
    void endRunOnce();
    void countDown(const TargetListing& listing);
    void EnterStandby();
    bool isRunOnce() const;

    ProgramContext& m_context;
    MainState& m_state;
    bool m_bStandbyArmed = false;
    int m_nStandbyTicks = 0;
    // Stand-by is asked for only before this time, which is unset until the
    // first conversion: a countdown that a long wait held up is not trusted.
    std::optional<QDateTime> m_dtStandbyLimit;
};

} // namespace tapemill
