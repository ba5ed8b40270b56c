#pragma once

#include "Conversion.h"
#include "ProgramContext.h"
#include "cycle/ConversionJob.h"
#include "cycle/StandbyCountdown.h"
#include "cycle/TargetListing.h"
#include "cycle/TickScope.h"

#include <QList>
#include <QSet>

namespace tapemill {

// Converts the chosen recordings one by one. A recording that is still
// empty, still being written or held by a fault of the set-up is left for a
// later tick; the log says so once.
class ConvertLoop {
public:
    ConvertLoop(ProgramContext& context, ConversionJob& job, StandbyCountdown& standby);

    // GoOn once every recording was converted or passed over; EndHooked while
    // one is written or held (a hold for kSetUpStandbyHoldSeconds at most),
    // so that neither a run-once run nor a countdown ends; End on Stop.
    Step convertAll(const TargetListing& listing, const QList<Conversion>& conversions);

    // Recordings that could be neither converted nor marked: left alone
    // until the program starts again.
    const QSet<QString>& unconvertible() const { return m_unconvertible; }

private:
    // Held: waits for its retry time; whether that refuses stand-by is
    // holdsRefuseStandby's to say.
    enum class Readiness { Ready, Skip, Later, Held };

    void forgetHoldsOfGoneSources(const QList<Conversion>& conversions);
    bool holdsRefuseStandby();
    Readiness readiness(const Conversion& conversion);

    ProgramContext& m_context;
    MainState& m_state;
    ConversionJob& m_job;
    StandbyCountdown& m_standby;
    QSet<QString> m_unconvertible;
};

} // namespace tapemill
