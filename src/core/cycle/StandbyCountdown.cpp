#include "StandbyCountdown.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "cycle/FolderStatus.h"
#include "cycle/RecordingWatch.h"

namespace tapemill {

StandbyCountdown::StandbyCountdown(ProgramContext& context) : m_context(context), m_state(context.state) {}

void StandbyCountdown::armAfterConversion()
{
    m_bStandbyArmed = true;
    m_nStandbyTicks = 0;
    m_dtStandbyLimit = m_context.platform.clock.now().addSecs(kStandbyLimitSeconds);
}

void StandbyCountdown::resumeAfterHold()
{
    if (m_bStandbyArmed)
        armAfterConversion();
}

void StandbyCountdown::endOfTick(const TargetListing& listing)
{
    if (isRunOnce())
        endRunOnce();
    countDown(listing);
}

void StandbyCountdown::endRunOnce()
{
    // A recording still held (the hold no longer refuses stand-by) is no
    // "nothing to convert": the run ends as after a conversion.
    if (m_state.MinutesLeft != 0 || !m_state.held.isEmpty()) {
        // Arming here starts a countdown that must be able to end in stand-by,
        // so it gets its limit as after a conversion.
        if (!m_bStandbyArmed)
            m_dtStandbyLimit = m_context.platform.clock.now().addSecs(kStandbyLimitSeconds);
        m_bStandbyArmed = true;
    } else if (!m_bStandbyArmed) {
        m_context.platform.messageBoxes.show(GetRcString(MessageId::NothingToConvert), GetRcString(MessageId::Title),
                                             MessageIcon::Information, MessageButtons::Ok);
        EndProgram(exitcode::kNormal);
    }
}

void StandbyCountdown::countDown(const TargetListing& listing)
{
    MainWindowView& view = m_context.view;
    if (!view.isMenuChecked(MenuEntry::Power)) {
        m_bStandbyArmed = false;
        m_nStandbyTicks = 0;
        if (isRunOnce())
            EndProgram(exitcode::kNormal);
        return;
    }
    if (!m_bStandbyArmed)
        return;
    // The countdown holds while a recording is written, in either mode.
    if (const auto recording = recordingInProgress(m_context, listing)) {
        ShowRecordingInProgress(m_context, *recording);
        return;
    }
    ++m_nStandbyTicks;
    if (m_nStandbyTicks <= kStandbyTicks) {
        view.ShowStatus(GetRcText(MessageId::StandbyCountdown, {QString::number(120 - 2 * m_nStandbyTicks)}),
                        StatusIcon::Idle);
        return;
    }
    m_nStandbyTicks = 0;
    m_bStandbyArmed = false;
    view.ShowStatus(GetRcString(MessageId::Title), StatusIcon::Idle);
    if (m_state.bStopped)
        return;
    // The program's own request must not be refused by its own hook.
    view.UnhookWindow();
    m_context.platform.events.processPending();
    const QDateTime now = m_context.platform.clock.now();
    if (m_dtStandbyLimit && now < *m_dtStandbyLimit) {
        EnterStandby();
        if (isRunOnce())
            EndProgram(exitcode::kNormal);
    }
}

// Asks the system for stand-by (not hibernation), letting other programs
// refuse; the power service logs a failure.
void StandbyCountdown::EnterStandby()
{
    m_context.platform.log.write(QStringLiteral("Asking the system for stand-by."));
    m_context.platform.power.requestSuspend();
}

bool StandbyCountdown::isRunOnce() const
{
    return m_state.settings.runMode == RunMode::Once;
}

} // namespace tapemill
