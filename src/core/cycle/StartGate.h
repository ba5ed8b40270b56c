#pragma once

#include "MessageId.h"
#include "ProgramContext.h"
#include "cycle/TickScope.h"
#include "cycle/TargetListing.h"

#include <optional>

namespace tapemill {

// The first steps of a tick: the recordings folder is this program's to
// convert, and the tick may convert now: in run-once mode the start time
// has come, in run-always mode no recording is being written.
class StartGate {
public:
    struct Opening {
        Step step = Step::GoOn;
        // The status to show of the folder before converting, if any.
        std::optional<MessageId> status;
    };

    explicit StartGate(ProgramContext& context);

    Opening open(const TargetListing& listing);

private:
    bool claimTargetFolder(const TargetListing& listing);
    Opening waitForStartTime();
    Opening waitForRecordings(const TargetListing& listing);

    ProgramContext& m_context;
    MainState& m_state;
    bool m_folderClaimedElsewhere = false; // said once, until the claim succeeds
    bool m_bStartTimeReached = false;
};

} // namespace tapemill
