#include "PollingCycle.h"

#include "Catalogue.h"
#include "ProgramEnd.h"
#include "WinPath.h"
#include "cycle/FileProbes.h"
#include "cycle/FolderStatus.h"
#include "cycle/OutputNaming.h"
#include "cycle/RecorderDialog.h"
#include "cycle/RecordingWatch.h"
#include "cycle/TargetListing.h"

#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <new>

namespace tapemill {

PollingCycle::PollingCycle(ProgramContext& context, ConversionJob& job)
    : m_context(context), m_state(context.state), m_job(job)
{
}

void PollingCycle::Timer()
{
    MainWindowView& view = m_context.view;
    if (view.takeTaskbarCreated())
        view.AddTrayIcon();
    if (m_state.bStopped) {
        endTick();
        return;
    }
    DismissRecorderDialog(m_context.platform.windows);
    if (m_state.bInCycle)
        return;
    m_state.bInCycle = true;

    try {
        if (!m_state.followUpsResumed) {
            m_state.followUpsResumed = true;
            m_job.finishInterruptedFollowUps();
        }
        m_job.deletePendingSources();
        // One look at the folder serves the whole tick.
        // A copy of its own: a tick nested in this one may take a new listing.
        const TargetListing listing = TargetListing::take(m_context.platform.files, m_state.settings, m_lastListing);
        m_lastListing = listing;
        if (!claimTargetFolder(listing))
            return;
        std::optional<MessageId> statusMessage;
        if (!waitForStart(listing, statusMessage))
            return;
        if (statusMessage)
            ShowFolderStatus(m_context, *statusMessage);
        QStringList listedNames;
        QList<Conversion> conversionList;
        if (!scan(listing, listedNames) || !collectUnconverted(listing, listedNames, conversionList)
            || !convertAll(listing, conversionList))
            return;
        if (isRunOnce())
            endRunOnce();
        if (!countDownToStandby(listing))
            return;
        endTick();
    } catch (const std::bad_alloc&) {
        endTick();
        throw;
    } catch (const std::exception& error) {
        // Nothing in a tick is meant to fail; should it, the next tick starts afresh.
        qWarning() << "polling cycle:" << error.what();
        endTick();
    }
}

// Two programs (of two program folders) on one recordings folder would
// convert every recording twice: the second waits, and says so once.
bool PollingCycle::claimTargetFolder(const TargetListing& listing)
{
    Platform& platform = m_context.platform;
    const bool claimed = listing.nativeFolder().isEmpty() || platform.instanceLock.claimFolder(listing.nativeFolder());
    if (claimed) {
        m_state.folderClaimedElsewhere = false;
        return true;
    }
    const QString text = GetRcText(MessageId::FolderClaimedElsewhere, {FixDriveRoot(m_state.settings.sTargetFolder)});
    if (!m_state.folderClaimedElsewhere)
        platform.log.write(text);
    m_state.folderClaimedElsewhere = true;
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text, icon::kStopped);
    endTick();
    return false;
}

// Run-once mode waits for its start time, run-always mode for recordings in
// progress. Gives the status message of the scan, if any.
bool PollingCycle::waitForStart(const TargetListing& listing, std::optional<MessageId>& statusMessage)
{
    MainWindowView& view = m_context.view;
    if (isRunOnce()) {
        const QTime now = m_context.platform.clock.now().time();
        const bool startTime = (now.hour() == m_state.StartHH && now.minute() == m_state.StartMM)
            || m_state.MinutesLeft == 0;
        if (startTime && !m_state.bStartTimeReached) {
            m_state.bStartTimeReached = true;
            statusMessage = MessageId::TargetFolderIs;
            return true;
        }
        view.HookWindow();
        if (m_state.bStartTimeReached) {
            statusMessage.reset();
            return true;
        }
        view.ShowStatus(GetRcText(MessageId::WaitingForStart, {QString::number(m_state.StartHH),
                                                          QStringLiteral("%1").arg(m_state.StartMM, 2, 10, QChar(u'0'))}),
                        icon::kIdle);
        view.repaint();
        m_state.bInCycle = false;
        return false;
    }

    QString sRecordingFile;
    if (!CheckRecordingFinished(m_context, listing, sRecordingFile)) {
        view.HookWindow();
        showRecordingInProgress(sRecordingFile);
        m_state.bInCycle = false;
        return false;
    }
    statusMessage = MessageId::AllConverted;
    return true;
}

// The whole listing is taken before any file is probed or converted.
bool PollingCycle::scan(const TargetListing& listing, QStringList& listedNames)
{
    for (const QString& name : listing.movieNames()) {
        if (m_state.bStopped) {
            endTick();
            return false;
        }
        listedNames.append(name);
    }
    return true;
}

bool PollingCycle::collectUnconverted(const TargetListing& listing, const QStringList& listedNames,
                                      QList<Conversion>& conversionList)
{
    const Settings& settings = m_state.settings;
    const QList<OutputPairing>& pairings = listing.pairings(settings.nExtIndex);
    for (qsizetype i = 0; i < listedNames.size(); ++i) {
        if (m_state.bStopped) {
            endTick();
            return false;
        }
        const OutputPairing& pairing = pairings[i];
        if (pairing.kind == OutputPairing::Kind::Converted)
            continue;
        const WinPath path = settings.sTargetFolder / listedNames[i];
        if (pairing.kind == OutputPairing::Kind::Conflict)
            m_state.passedOver.note(m_context.platform.log, path,
                                    QStringLiteral("its output %1 is the output of another movie file").arg(pairing.output));
        else if (!m_state.unconvertible.contains(path))
            conversionList.append(Conversion{path, settings.sTargetFolder / pairing.output,
                                             listing.nativeFolder() + u'/' + listedNames[i],
                                             listing.nativeFolder() + u'/' + pairing.output, {}});
    }
    collectChanged(listing, conversionList);
    return true;
}

// A source that grew after this run converted it (a recorder went on after
// a pause) is converted again, replacing the output the program made, as
// long as that output is still the one it made. Another file that took the
// source's name is left alone: the output is of an earlier recording.
void PollingCycle::collectChanged(const TargetListing& listing, QList<Conversion>& conversionList)
{
    const Files& files = m_context.platform.files;
    for (auto it = m_state.converted.begin(); it != m_state.converted.end();) {
        const Conversion& converted = it->conversion;
        const bool elsewhere = QFileInfo(converted.nativeSource).path() != listing.nativeFolder();
        const auto now = elsewhere ? std::nullopt : files.identify(converted.nativeSource);
        if (elsewhere || (now && *now == converted.identity)) {
            ++it;
            continue;
        }
        if (!now) { // gone: nothing more to convert
            const bool deletedLately = it->deletedAt
                && it->deletedAt->secsTo(m_context.platform.clock.now()) < WriterDetection::kLongQuietSeconds;
            it = deletedLately ? std::next(it) : m_state.converted.erase(it);
            continue;
        }
        if (it->deletedAt || !grewFrom(*it, *now)) {
            m_state.passedOver.note(m_context.platform.log, converted.source,
                                    QStringLiteral("%1 is the output of an earlier file of that name; delete that "
                                                   "file to convert this one")
                                        .arg(converted.output));
            it = m_state.converted.erase(it);
            continue;
        }
        if (!m_state.madeFiles.ours(files, converted.nativeOutput)) {
            m_state.passedOver.note(m_context.platform.log, converted.source,
                                    QStringLiteral("it grew after its conversion, but %1 is no longer the output this "
                                                   "program made; delete that file to convert it again")
                                        .arg(converted.output));
            it = m_state.converted.erase(it);
            continue;
        }
        Conversion again = converted;
        again.replacesOutput = true;
        conversionList.append(again);
        ++it;
    }
}

// The same file as converted, with only more bytes after the ones it had.
bool PollingCycle::grewFrom(const ConvertedSource& converted, const FileIdentity& now)
{
    const FileIdentity& before = converted.conversion.identity;
    if (!now.isSameFileAs(before) || now.size < before.size)
        return false;
    const qint64 headBytes = std::min(before.size, ConvertedSource::kHeadBytes);
    return headDigestOf(converted.conversion.nativeSource, headBytes) == converted.headDigest;
}

bool PollingCycle::convertAll(const TargetListing& listing, const QList<Conversion>& conversionList)
{
    m_context.platform.writers.refresh(listing.nativeFolder());
    forgetHoldsOfGoneSources(conversionList);
    // Neither a run-once run nor a countdown ends while a recording is
    // written or held by a fault of the set-up.
    bool workLeft = false;
    for (Conversion conversion : conversionList) {
        m_context.view.HookWindow();
        if (m_state.bStopped) {
            endTick();
            return false;
        }
        // A file that is not free yet is tried again by a later tick. Which
        // file it is, is taken now: only that file is ever deleted.
        const auto identity = m_context.platform.files.identify(conversion.nativeSource);
        if (identity && IsFileFree(m_context.platform.files, conversion.source)) {
            conversion.identity = *identity;
            if (!isReadyToConvert(conversion, workLeft))
                continue;
            const ConversionEnd end = m_job.ConvertFile(conversion);
            if (end == ConversionEnd::Unconvertible)
                m_state.unconvertible.insert(conversion.source);
            if (end == ConversionEnd::SetUpFault) {
                workLeft = true;
                continue;
            }
            m_state.bStandbyArmed = true;
            m_state.nStandbyTicks = 0;
            m_state.dtStandbyLimit = m_context.platform.clock.now().addSecs(kStandbyLimitSeconds);
        }
    }
    if (workLeft) {
        m_context.view.HookWindow();
        m_state.bInCycle = false;
        return false;
    }
    return true;
}

void PollingCycle::forgetHoldsOfGoneSources(const QList<Conversion>& conversionList)
{
    m_state.held.removeIf([&](const auto& hold) {
        return std::none_of(conversionList.cbegin(), conversionList.cend(),
                            [&](const Conversion& conversion) { return conversion.source == hold.key(); });
    });
}

// A recording that is still empty, still being written or held by a fault
// of the set-up is left for a later tick; the log says so once.
bool PollingCycle::isReadyToConvert(const Conversion& conversion, bool& workLeft)
{
    Platform& platform = m_context.platform;
    if (const auto hold = m_state.held.constFind(conversion.source);
        hold != m_state.held.cend() && platform.clock.now() < hold->retryAt) {
        workLeft = true;
        return false;
    }
    const QFileInfo where(conversion.nativeSource);
    if (platform.writers.probe(where.path(), where.fileName()).check == WriterCheck::Writer) {
        m_state.passedOver.note(platform.log, conversion.source,
                                QStringLiteral("it is being written; it is converted once its recorder is done"));
        showRecordingInProgress(conversion.source);
        workLeft = true;
        return false;
    }
    if (conversion.identity.size == 0) {
        m_state.passedOver.note(platform.log, conversion.source,
                                QStringLiteral("it is empty: nothing is recorded in it yet"));
        return false;
    }
    return true;
}

void PollingCycle::showRecordingInProgress(const QString& sRecordingFile)
{
    MainWindowView& view = m_context.view;
    const QString text = GetRcText(MessageId::WaitForRecording, {sRecordingFile});
    view.setStatusBoxText(text);
    view.ShowStatus(text, icon::kBusy);
    view.repaint();
}

void PollingCycle::endRunOnce()
{
    if (m_state.MinutesLeft != 0) {
        // Arming here starts a countdown that must be able to end in stand-by,
        // so it gets its limit as after a conversion.
        if (!m_state.bStandbyArmed)
            m_state.dtStandbyLimit = m_context.platform.clock.now().addSecs(kStandbyLimitSeconds);
        m_state.bStandbyArmed = true;
    } else if (!m_state.bStandbyArmed) {
        m_context.platform.messageBoxes.show(GetRcString(MessageId::NothingToConvert), GetRcString(MessageId::Title),
                                             MessageIcon::Information, MessageButtons::Ok);
        EndProgram(exitcode::kNormal);
    }
}

bool PollingCycle::countDownToStandby(const TargetListing& listing)
{
    MainWindowView& view = m_context.view;
    if (!view.isMenuChecked(MenuEntry::Power)) {
        m_state.bStandbyArmed = false;
        m_state.nStandbyTicks = 0;
        if (isRunOnce())
            EndProgram(exitcode::kNormal);
        return true;
    }
    if (!m_state.bStandbyArmed)
        return true;
    // The countdown holds while a recording is written, in either mode.
    QString sRecordingFile;
    if (!NoRecordingInProgress(m_context, listing, sRecordingFile)) {
        showRecordingInProgress(sRecordingFile);
        return true;
    }
    ++m_state.nStandbyTicks;
    if (m_state.nStandbyTicks <= kStandbyTicks) {
        view.ShowStatus(GetRcText(MessageId::StandbyCountdown, {QString::number(120 - 2 * m_state.nStandbyTicks)}), icon::kIdle);
        return true;
    }
    m_state.nStandbyTicks = 0;
    m_state.bStandbyArmed = false;
    view.ShowStatus(GetRcString(MessageId::Title), icon::kIdle);
    if (m_state.bStopped) {
        endTick();
        return false;
    }
    // The program's own request must not be refused by its own hook.
    view.UnhookWindow();
    m_context.platform.events.processPending();
    const QDateTime now = m_context.platform.clock.now();
    if (m_state.dtStandbyLimit && now < *m_state.dtStandbyLimit) {
        EnterStandby();
        if (isRunOnce())
            EndProgram(exitcode::kNormal);
    }
    return true;
}

// Asks the system for stand-by (not hibernation), letting other programs
// refuse; the answer is not looked at.
void PollingCycle::EnterStandby()
{
    m_context.platform.power.requestSuspend();
}

void PollingCycle::endTick()
{
    m_context.view.UnhookWindow();
    m_state.bInCycle = false;
}

bool PollingCycle::isRunOnce() const
{
    return m_state.settings.runMode == RunMode::Once;
}

void PollingCycle::StopCommand()
{
    MainWindowView& view = m_context.view;
    m_state.bStopped = true;
    view.ShowStatus(GetRcString(MessageId::Stopped), icon::kStopped);
    view.setMenuEnabled(MenuEntry::Start, true);
    view.setMenuEnabled(MenuEntry::Settings, true);
    view.setMenuEnabled(MenuEntry::Stop, false);
    view.setMenuCaption(MenuEntry::Start, GetRcString(MessageId::Start));
    view.setMenuCaption(MenuEntry::Stop, GetRcString(MessageId::Stopped));
    view.setMenuCaption(MenuEntry::Settings, GetRcString(MessageId::Settings));
    m_context.platform.events.processPending();
    view.UnhookWindow();
}

void PollingCycle::StartCommand()
{
    MainWindowView& view = m_context.view;
    m_state.bStopped = false;
    view.setMenuEnabled(MenuEntry::Start, false);
    view.setMenuEnabled(MenuEntry::Settings, false);
    view.setMenuEnabled(MenuEntry::Stop, true);
    view.setMenuCaption(MenuEntry::Start, GetRcString(MessageId::Running));
    view.setMenuCaption(MenuEntry::Stop, GetRcString(MessageId::Stop));
    view.setMenuCaption(MenuEntry::Settings, GetRcString(MessageId::SettingsWhileRunning));
}

} // namespace tapemill
