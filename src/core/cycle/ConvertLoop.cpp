/*
 * Runs one tick's chosen conversions in order. First it refreshes writer detection for the folder
 * and drops holds whose sources are no longer chosen. Files that cannot be identified or are not
 * free are skipped without counting as work left; held, still-written and empty ones are passed
 * over by readiness. Ready ones go to ConversionJob: Unconvertible results are remembered, and
 * each result but SetUpFault arms the stand-by countdown. The tick ends hooked when a file is
 * still being written or a hold still refuses stand-by.
 */
#include "ConvertLoop.h"

#include "Notices.h"
#include "cycle/ConversionFailure.h"
#include "cycle/FileProbes.h"
#include "cycle/FolderStatus.h"

#include <QFileInfo>
#include <algorithm>

namespace tapemill {

ConvertLoop::ConvertLoop(ProgramContext& context, ConversionJob& job, StandbyCountdown& standby)
    : m_context(context), m_state(context.state), m_job(job), m_standby(standby)
{
}

Step ConvertLoop::convertAll(const TargetListing& listing, const QList<Conversion>& conversions)
{
    m_context.platform.writers.refresh(listing.nativeFolder());
    forgetHoldsOfGoneSources(conversions);
    bool workLeft = false;
    // Each conversion is taken by value because its identity is filled in here.
    for (Conversion conversion : conversions) {
        m_context.view.HookWindow();
        if (m_state.bStopped)
            return Step::End;
        // A file that is not free yet is tried again by a later tick. Which
        // file it is, is taken now: only that file is ever deleted.
        const auto identity = m_context.platform.files.identify(conversion.nativeSource);
        if (!identity || !IsFileFree(m_context.platform.files, conversion.source))
            continue;
        conversion.identity = *identity;
        const Readiness readiness = this->readiness(conversion);
        // Only files still being written count as work left; held sources count through
        // holdsRefuseStandby.
        workLeft = workLeft || readiness == Readiness::Later;
        if (readiness != Readiness::Ready)
            continue;
        const ConversionEnd end = m_job.ConvertFile(conversion);
        if (end == ConversionEnd::Unconvertible)
            m_unconvertible.insert(conversion.source);
        if (end != ConversionEnd::SetUpFault)
            m_standby.armAfterConversion();
    }
    // holdsRefuseStandby is called first so that it runs on every tick: with workLeft first, a
    // true value would skip it and a hold past its limit would never let stand-by go.
    workLeft = holdsRefuseStandby() || workLeft;
    if (!workLeft)
        return Step::GoOn;
    m_context.view.HookWindow();
    return Step::EndHooked;
}

void ConvertLoop::forgetHoldsOfGoneSources(const QList<Conversion>& conversions)
{
    // The keys are copied first because holds are removed while they are walked.
    const QStringList held = m_state.held.keys();
    for (const QString& source : held) {
        // A source missing from this tick's list was converted into an output, marked or deleted,
        // so its hold is dropped and its notice withdrawn.
        if (std::none_of(conversions.cbegin(), conversions.cend(),
                         [&](const Conversion& conversion) { return conversion.source == source; })) {
            m_state.held.remove(source);
            noticeGone(m_context, QStringLiteral("held ") + source);
        }
    }
}

// A held recording waits with the tick hooked, refusing stand-by, but only
// for kSetUpStandbyHoldSeconds: then the countdown goes on without it, and
// the recording stays held.
bool ConvertLoop::holdsRefuseStandby()
{
    Platform& platform = m_context.platform;
    const QDateTime now = platform.clock.now();
    bool refuse = false;
    for (auto hold = m_state.held.begin(); hold != m_state.held.end(); ++hold) {
        // A hold that began at 10:00 refuses stand-by until 10:30.
        if (now < hold->heldSince.addSecs(kSetUpStandbyHoldSeconds)) {
            refuse = true;
        } else if (!hold->standbyLetGo) {
            hold->standbyLetGo = true;
            platform.log.write(QStringLiteral("%1 has been held for %2 minutes: stand-by is no longer held off for "
                                              "it. It is still tried again every %3 s.")
                                   .arg(hold.key(), QString::number(kSetUpStandbyHoldSeconds / 60),
                                        QString::number(kSetUpRetrySeconds)));
            m_standby.resumeAfterHold();
        }
    }
    return refuse;
}

ConvertLoop::Readiness ConvertLoop::readiness(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    // After retryAt a held source is tried again; its hold is removed only by a conversion that
    // finishes.
    if (const auto hold = m_state.held.constFind(conversion.source);
        hold != m_state.held.cend() && platform.clock.now() < hold->retryAt)
        return Readiness::Held;
    const QFileInfo where(conversion.nativeSource);
    // The writer check comes before the size check, so an empty file that is still being recorded
    // counts as Later, not Skip.
    if (platform.writers.probe(where.path(), where.fileName()).check == WriterCheck::Writer) {
        m_state.passedOver.note(platform.log, conversion.source,
                                QStringLiteral("it is being written; it is converted once its recorder is done"));
        ShowRecordingInProgress(m_context, conversion.source);
        return Readiness::Later;
    }
    // An empty file is skipped without counting as work left.
    if (conversion.identity.size == 0) {
        m_state.passedOver.note(platform.log, conversion.source,
                                QStringLiteral("it is empty: nothing is recorded in it yet"));
        return Readiness::Skip;
    }
    return Readiness::Ready;
}

} // namespace tapemill
