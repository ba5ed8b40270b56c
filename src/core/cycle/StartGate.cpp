/*
 * Decides whether a tick may go past its first steps. open first claims the target folder, then
 * waits for the start time in run-once mode or for recordings in run-always mode. Each result is
 * an Opening, which holds the step verdict and maybe a folder status to show. An EndHooked result
 * leaves the main window hooked, so stand-by is refused while the program waits.
 */
#include "StartGate.h"

#include "Catalogue.h"
#include "cycle/FolderStatus.h"
#include "cycle/OutputNaming.h"
#include "cycle/RecordingWatch.h"

namespace tapemill {

StartGate::StartGate(ProgramContext& context) : m_context(context), m_state(context.state) {}

StartGate::Opening StartGate::open(const TargetListing& listing)
{
    if (!claimTargetFolder(listing))
        return {Step::End, std::nullopt};
    if (m_state.settings.runMode == RunMode::Once)
        return waitForStartTime();
    return waitForRecordings(listing);
}

// Two programs (of two program folders) on one recordings folder would
// convert every recording twice: the second waits, and says so once.
bool StartGate::claimTargetFolder(const TargetListing& listing)
{
    Platform& platform = m_context.platform;
    // A listing with no native folder counts as claimed without the lock.
    const bool claimed = listing.nativeFolder().isEmpty() || platform.instanceLock.claimFolder(listing.nativeFolder());
    if (claimed) {
        m_folderClaimedElsewhere = false;
        return true;
    }
    const QString text = GetRcText(MessageId::FolderClaimedElsewhere, {FixDriveRoot(m_state.settings.sTargetFolder)});
    // The log gets the refusal once per run of refusals, but the status is shown on every tick.
    if (!m_folderClaimedElsewhere)
        platform.log.write(text);
    m_folderClaimedElsewhere = true;
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text, StatusIcon::Stopped);
    return false;
}

StartGate::Opening StartGate::waitForStartTime()
{
    MainWindowView& view = m_context.view;
    const QTime now = m_context.platform.clock.now().time();
    // MinutesLeft 0 is a Run Now start. Ticks every 2 s land inside the start minute, so an exact
    // hour and minute match is enough.
    const bool startTime =
        (now.hour() == m_state.StartHH && now.minute() == m_state.StartMM) || m_state.MinutesLeft == 0;
    // Only the first tick to reach the start time returns a status, and it does so without
    // hooking. Later ticks hook and go on without a status.
    if (startTime && !m_bStartTimeReached) {
        m_bStartTimeReached = true;
        return {Step::GoOn, MessageId::TargetFolderIs};
    }
    view.HookWindow();
    if (m_bStartTimeReached)
        return {Step::GoOn, std::nullopt};
    // The minute is padded to two digits: a start of 7 h 5 min shows "7" and "05".
    view.ShowStatus(GetRcText(MessageId::WaitingForStart,
                              {QString::number(m_state.StartHH), QStringLiteral("%1").arg(m_state.StartMM, 2, 10, QChar(u'0'))}),
                    StatusIcon::Idle);
    view.repaint();
    return {Step::EndHooked, std::nullopt};
}

StartGate::Opening StartGate::waitForRecordings(const TargetListing& listing)
{
    if (const auto recording = recordingInProgress(m_context, listing)) {
        m_context.view.HookWindow();
        ShowRecordingInProgress(m_context, *recording);
        return {Step::EndHooked, std::nullopt};
    }
    return {Step::GoOn, MessageId::AllConverted};
}

} // namespace tapemill
