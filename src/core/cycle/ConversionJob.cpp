#include "ConversionJob.h"

#include "Catalogue.h"
#include "Error.h"
#include "ProgramEnd.h"
#include "WinPath.h"
#include "cycle/ConversionProgress.h"
#include "cycle/FileProbes.h"
#include "cycle/FolderStatus.h"
#include "cycle/RecordingWatch.h"
#include "session/SessionFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace tapemill {

namespace {

const QString kEncoderProgId = QStringLiteral("WMEncEng.WMEncoder");

QString reasonOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

ConversionJob::ConversionJob(ProgramContext& context, Transfer& transfer)
    : m_context(context), m_state(context.state), m_transfer(transfer),
      m_journal(context.platform.files, context.platform.programFolder)
{
}

ConversionEnd ConversionJob::ConvertFile(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    MainWindowView& view = m_context.view;
    bool finished = false;
    m_settings = m_state.settings;
    // This conversion decides anew whether the source is deleted.
    m_state.pendingDeletions.removeIf(
        [&](const Conversion& pending) { return pending.nativeSource == conversion.nativeSource; });
    try {
        std::unique_ptr<Encoder> encoder = platform.encoders.CreateObject(kEncoderProgId);
        const QString converting = GetRcText(MessageId::Converting, {conversion.source});
        view.setStatusBoxText(converting);
        view.ShowStatus(converting, icon::kBusy);
        view.repaint();

        PatchSessionFile(platform.files, m_settings.sSessionFile, conversion.source, conversion.output);
        freeOutputName(conversion);
        encoder->Load(m_settings.sSessionFile);
        requireSessionNames(*encoder, conversion);
        encoder->Start();
        waitUntilRunning(*encoder);
        watch(conversion, encoder, finished);
        if (finished) {
            m_state.failureStatus.clear();
            m_state.held.remove(conversion.source);
        }

        view.UnhookWindow();
        ShowFolderStatus(m_context, MessageId::AllConverted);
        view.setMenuEnabled(MenuEntry::Settings, true);
    } catch (const std::bad_alloc&) {
        throw; // no fault of the recording or the set-up: the program ends
    } catch (const std::exception& error) {
        // A finished output is never replaced by a placeholder, and only a
        // recording the encoder cannot read gets one.
        if (!finished) {
            return dynamic_cast<const UnreadableInput*>(&error) ? fail(conversion, reasonOf(error))
                                                                : holdForSetUpFault(conversion, reasonOf(error));
        }
        platform.log.write(QStringLiteral("Kept the source %1: the copies were not finished (%2).")
                               .arg(conversion.source, reasonOf(error)));
    }
    return ConversionEnd::Done;
}

// The polling cycle saw no output, or the program's own output of the source
// before it changed, which goes now; anything else under the output's name
// came from elsewhere and is left alone.
void ConversionJob::freeOutputName(const Conversion& conversion) const
{
    Files& files = m_context.platform.files;
    if (conversion.replacesOutput) {
        const auto earlier = m_state.madeFiles.ours(files, conversion.nativeOutput);
        QString problem;
        if (earlier && files.removeIfSame(conversion.nativeOutput, *earlier, &problem) == RemoveOutcome::Removed)
            m_context.platform.log.write(QStringLiteral("Converting %1 again: it changed after its conversion.")
                                             .arg(conversion.source));
    }
    if (files.somethingAt(conversion.nativeOutput))
        throw Error(QStringLiteral("%1 is in the way of the output").arg(conversion.nativeOutput));
}

// The session file could name other files than those it was patched with
// (a second input or output element, a reader's view that differs): the
// encoder must work on exactly this recording and this output.
void ConversionJob::requireSessionNames(const Encoder& encoder, const Conversion& conversion) const
{
    if (encoder.InputSource() != conversion.source || encoder.LocalFileName() != conversion.output)
        throw Error(QStringLiteral("the session file %1 names %2 and %3 instead of this recording and its output")
                        .arg(m_settings.sSessionFile, encoder.InputSource(), encoder.LocalFileName()));
}

// Ends once the encoder runs, once it has already finished, or on Stop, whose
// branch of the watch loop then takes over.
void ConversionJob::waitUntilRunning(Encoder& encoder)
{
    while (!m_state.bStopped) {
        const int archiveState = encoder.ArchiveState(1);
        if (archiveState == Encoder::kRunning || archiveState == Encoder::kStopped)
            return;
        m_context.platform.events.waitForEvents(kPollMs);
    }
}

void ConversionJob::watch(const Conversion& conversion, std::unique_ptr<Encoder>& encoder, bool& finished)
{
    Platform& platform = m_context.platform;
    ConversionProgress progress(platform.clock.now());
    for (;;) {
        progress.update(encoder->Progress(), platform.clock.now());
        if (encoder->ArchiveState(1) == Encoder::kStopped) {
            progress.update(encoder->Progress(), platform.clock.now()); // where it ended
            const auto output = platform.files.identify(conversion.nativeOutput);
            if (!output)
                throw Error(QStringLiteral("the encoder ended without writing %1").arg(conversion.nativeOutput));
            finished = true;
            m_state.madeFiles.record(conversion.nativeOutput, *output);
            rememberConverted(conversion);
            m_context.view.ShowProgress(GetRcText(MessageId::Progress, {QStringLiteral("100")}));
            logConversion(conversion, progress, output->size);
            FollowUpJournal::Entry followUp{conversion, *output, {}};
            journal(followUp);
            const QStringList missing = copyOutput(followUp);
            encoder.reset();
            finishFollowUp(followUp, missing);
            return;
        }
        m_context.view.ShowProgress(progress.text());
        if (progress.stalled(platform.clock.now())) {
            stopEncoder(encoder);
            throw UnreadableInput(
                QStringLiteral("the encoder made no progress for %1 s").arg(ConversionProgress::kStallSeconds));
        }
        if (m_state.bStopped) {
            stopEncoder(encoder);
            m_state.bInCycle = false;
            return;
        }
        if (!HasEnoughFreeSpace())
            endForFullDisk(encoder, conversion);
        QString sRecordingFile;
        if (!CheckRecordingFinished(m_context, sRecordingFile)) {
            cancelForRecording(sRecordingFile, conversion);
            stopEncoder(encoder);
            return;
        }
        platform.events.waitForEvents(kPollMs);
    }
}

void ConversionJob::logConversion(const Conversion& conversion, const ConversionProgress& progress,
                                  qint64 outputBytes)
{
    m_context.platform.log.write(QStringLiteral("Converted %1 into %2: %3 s of recording, %4 bytes, encoded in %5 s.")
                                     .arg(conversion.source, conversion.output,
                                          QString::number(progress.convertedSeconds(), 'f', 1),
                                          QString::number(outputBytes),
                                          QString::number(progress.elapsedSeconds(), 'f', 1)));
}

// What a conversion leaves to do is journaled first, so that a program that
// ends or is killed before it is done does it on its next start.
void ConversionJob::journal(const FollowUpJournal::Entry& entry)
{
    if (!m_journal.store(entry))
        m_context.platform.log.write(QStringLiteral("Cannot note in %1 that the copies of %2 are still to be made.")
                                         .arg(FollowUpJournal::fileName(), entry.conversion.output));
}

// Copies the output to the card and the local folder as the settings ask,
// except where this program's copy of it is there already. Gives the
// destinations that did not get one.
QStringList ConversionJob::copyOutput(FollowUpJournal::Entry& entry)
{
    const Conversion& conversion = entry.conversion;
    const Files& files = m_context.platform.files;
    // This program's copy in the folder, as it is now, if there is one.
    const auto ourCopyIn = [&](const QString& folder) -> std::optional<FollowUpJournal::MadeCopy> {
        const auto native = files.nativePath(winpath::join(folder, conversion.output.fileName()));
        const auto made = native ? m_state.madeFiles.ours(files, *native) : std::nullopt;
        return made ? std::optional(FollowUpJournal::MadeCopy{*native, *made}) : std::nullopt;
    };
    const auto copied = [&](const QString& folder) {
        const auto copy = ourCopyIn(folder);
        return copy && std::any_of(entry.copies.cbegin(), entry.copies.cend(),
                                   [&](const auto& journaled) { return journaled.nativePath == copy->nativePath; });
    };
    const auto noteCopy = [&](const QString& folder) {
        if (const auto copy = ourCopyIn(folder)) {
            entry.copies.append(*copy);
            journal(entry);
        }
    };
    QStringList missing;
    const QString card = winpath::driveRootOf(m_settings.cCardDrive);
    if (m_settings.bUseMemoryCard && !copied(card)) {
        if (m_transfer.TransferToCard(conversion, m_settings.cCardDrive))
            noteCopy(card);
        else
            missing.append(QStringLiteral("the memory card"));
    }
    if (m_settings.bUseLocalFolder && !copied(m_settings.sLocalFolder)) {
        if (m_transfer.TransferToLocalFolder(conversion, m_settings.sLocalFolder))
            noteCopy(m_settings.sLocalFolder);
        else
            missing.append(QStringLiteral("the local folder"));
    }
    return missing;
}

// A copy that was asked for and did not land keeps the source: it may be the
// only way to that movie for the destination. A stop leaves the rest to the
// next start.
void ConversionJob::finishFollowUp(const FollowUpJournal::Entry& entry, const QStringList& missing)
{
    const Conversion& conversion = entry.conversion;
    if (m_state.bStopped)
        return;
    if (m_settings.bDeleteSource && missing.isEmpty()) {
        deleteSource(conversion);
        return;
    }
    if (m_settings.bDeleteSource)
        m_context.platform.log.write(QStringLiteral("Kept the source %1: no copy reached %2.")
                                         .arg(conversion.source, missing.join(QStringLiteral(" and "))));
    m_journal.remove(conversion);
}

// Finishes what an earlier run left to do after its conversions, as long as
// each output is still the file that run made.
void ConversionJob::finishInterruptedFollowUps()
{
    Platform& platform = m_context.platform;
    m_settings = m_state.settings;
    for (FollowUpJournal::Entry entry : m_journal.entries(m_settings)) {
        if (m_state.bStopped)
            return;
        const Conversion& conversion = entry.conversion;
        if (platform.files.identify(conversion.nativeOutput) != entry.output) {
            platform.log.write(QStringLiteral("Left undone what the last run had still to do for %1: %2 is no longer "
                                              "the output it made.")
                                   .arg(conversion.source, conversion.output));
            m_journal.remove(conversion);
            continue;
        }
        platform.log.write(QStringLiteral("Finishing the copies and deletion that the last run left undone for %1.")
                               .arg(conversion.source));
        m_state.madeFiles.record(conversion.nativeOutput, entry.output);
        for (const FollowUpJournal::MadeCopy& copy : entry.copies)
            m_state.madeFiles.record(copy.nativePath, copy.identity);
        finishFollowUp(entry, copyOutput(entry));
    }
}

// Only the recording that was converted is deleted: not a file that took its
// name meanwhile, nor one that grew or changed after it was chosen.
void ConversionJob::deleteSource(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    QString problem;
    const RemoveOutcome outcome =
        DeleteFileUntilGone(platform, conversion.nativeSource, conversion.identity, m_state.bStopped, &problem);
    if (outcome == RemoveOutcome::Held)
        platform.log.write(QStringLiteral("Kept the source %1 for now: %2. It is deleted once no writer can hold it.")
                               .arg(conversion.source, problem));
    noteRemoval(conversion, outcome, problem);
}

// A source that later only grows (its recorder went on after a pause) is
// converted again; see PollingCycle::collectChanged.
void ConversionJob::rememberConverted(const Conversion& conversion)
{
    const qint64 headBytes = std::min(conversion.identity.size, ConvertedSource::kHeadBytes);
    m_state.converted.insert(conversion.nativeSource,
                             {conversion, headDigestOf(conversion.nativeSource, headBytes), std::nullopt});
}

void ConversionJob::markDeleted(const Conversion& conversion)
{
    const auto converted = m_state.converted.find(conversion.nativeSource);
    if (converted != m_state.converted.end())
        converted->deletedAt = m_context.platform.clock.now();
}

// Deletes the sources that waited for their writers, once none can hold
// them; a source that changed meanwhile is kept.
void ConversionJob::deletePendingSources()
{
    Platform& platform = m_context.platform;
    const QList<Conversion> pending = std::exchange(m_state.pendingDeletions, {});
    for (const Conversion& conversion : pending) {
        QString problem;
        const QFileInfo where(conversion.nativeSource);
        noteRemoval(conversion,
                    platform.writers.removeUnwritten(where.path(), where.fileName(), conversion.identity,
                                                     platform.files, &problem),
                    problem);
    }
}

// Logs what became of a source; one that a writer may still hold waits.
void ConversionJob::noteRemoval(const Conversion& conversion, RemoveOutcome outcome, const QString& problem)
{
    Log& log = m_context.platform.log;
    switch (outcome) {
    case RemoveOutcome::Removed:
        markDeleted(conversion);
        log.write(QStringLiteral("Deleted the source %1.").arg(conversion.source));
        break;
    case RemoveOutcome::Gone:
        markDeleted(conversion);
        log.write(QStringLiteral("The source %1 was gone already.").arg(conversion.source));
        break;
    case RemoveOutcome::Held:
        m_state.pendingDeletions.append(conversion);
        return; // still to do, also for the next start
    case RemoveOutcome::Changed:
    case RemoveOutcome::Failed:
        log.write(QStringLiteral("Kept the source %1: %2.").arg(conversion.source, problem));
        break;
    }
    m_journal.remove(conversion);
}

// Stops the encoding and releases the encoder; the encoder drops its own
// partial output. An encoder that does not report the stop in time is
// released all the same: a file that was only cancelled is no failure.
void ConversionJob::stopEncoder(std::unique_ptr<Encoder>& encoder)
{
    Platform& platform = m_context.platform;
    encoder->stop();
    const QDateTime limit = platform.clock.now().addSecs(kStopBoundSeconds);
    while (encoder->ArchiveState(1) != Encoder::kStopped) {
        if (platform.clock.now() >= limit) {
            platform.log.write(QStringLiteral("The encoder did not stop within %1 s.").arg(kStopBoundSeconds));
            break;
        }
        platform.events.waitForEvents(kPollMs);
    }
    encoder->Reset();
    encoder.reset();
}

void ConversionJob::endForFullDisk(std::unique_ptr<Encoder>& encoder, const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    stopEncoder(encoder);
    const QString drive = m_settings.sTargetFolder.driveLetter();
    platform.log.write(QStringLiteral("The drive %1: has less than %2 MB free; %3 was not converted and the "
                                      "program ends.")
                           .arg(drive, QString::number(kMinimumFreeMegabytes), conversion.source));
    platform.messageBoxes.show(GetRcText(MessageId::DiskFull, {drive}), GetRcString(MessageId::Title),
                               MessageIcon::Critical, MessageButtons::Ok);
    EndProgram(exitcode::kFailure);
}

void ConversionJob::cancelForRecording(const QString& sRecordingFile, const Conversion& conversion)
{
    const QString text = GetRcText(MessageId::RecordingDetected, {sRecordingFile, conversion.source});
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text.split(QStringLiteral("\r\n")).value(2), icon::kBusy);
    m_context.view.repaint();
    m_context.platform.log.write(QStringLiteral("Cancelled the conversion of %1 while %2 is recorded; it starts "
                                                "again afterwards.")
                                     .arg(conversion.source, sRecordingFile));
}

// The placeholder keeps the polling cycle from offering the file again. It
// is made only where nothing is; where it cannot be made, the file is left
// alone for as long as the program runs instead of being encoded again on
// every tick.
ConversionEnd ConversionJob::fail(const Conversion& conversion, const QString& reason)
{
    Platform& platform = m_context.platform;
    // The placeholder marks the file that was tried, where it was tried: a
    // folder moved or replaced meanwhile holds other files.
    const auto now = platform.files.identify(conversion.nativeSource);
    if (!now || !now->isSameFileAs(conversion.identity)) {
        platform.log.write(QStringLiteral("Conversion of %1 failed: %2. Nothing marks it: %1 is no longer the file "
                                          "that was tried.")
                               .arg(conversion.source, reason));
        return ConversionEnd::Done;
    }
    QString problem;
    if (CreateDummyWMVFile(platform.files, conversion.nativeOutput, *now, &problem)) {
        // A source that changes afterwards (more data came) is tried again.
        m_state.madeFiles.recordFileAt(platform.files, conversion.nativeOutput);
        rememberConverted(conversion);
        platform.log.write(QStringLiteral("Conversion of %1 failed: %2. The empty %3 marks it; delete that file "
                                          "to try again.")
                               .arg(conversion.source, reason, conversion.output));
        m_state.failureStatus = GetRcText(MessageId::ConversionFailed, {conversion.source, reason, conversion.output});
        ShowFolderStatus(m_context, MessageId::AllConverted);
        return ConversionEnd::Done;
    }
    platform.log.write(QStringLiteral("Conversion of %1 failed: %2. It cannot be marked as failed (%3), so it is "
                                      "left alone until the program starts again.")
                           .arg(conversion.source, reason, problem));
    const QString text = GetRcText(MessageId::LeftAlone, {conversion.source, reason});
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text, icon::kIdle);
    return ConversionEnd::Unconvertible;
}

// The set-up is at fault (a session file or folder that cannot be written,
// an encoder that cannot start, an I/O error), not the recording: nothing
// marks it, the status says what is wrong, and the recording waits a while
// before it is tried again.
ConversionEnd ConversionJob::holdForSetUpFault(const Conversion& conversion, const QString& reason)
{
    Platform& platform = m_context.platform;
    HeldConversion& hold = m_state.held[conversion.source];
    if (hold.reason != reason) {
        platform.log.write(QStringLiteral("Cannot convert %1 for now: %2. It is tried again every %3 s.")
                               .arg(conversion.source, reason, QString::number(kSetUpRetrySeconds)));
        hold.reason = reason;
    }
    hold.retryAt = platform.clock.now().addSecs(kSetUpRetrySeconds);
    ShowFolderStatus(m_context, MessageId::AllConverted);
    return ConversionEnd::SetUpFault;
}

bool ConversionJob::HasEnoughFreeSpace() const
{
    const auto space = m_context.platform.drives.diskFreeSpace(m_state.settings.sTargetFolder.driveRoot());
    if (!space)
        return false;
    return std::nearbyint(freeMegabytes(*space)) >= kMinimumFreeMegabytes; // halves to the even neighbour
}

} // namespace tapemill
