#include "FollowUps.h"

#include "Notices.h"
#include "WinPath.h"
#include "cycle/ConvertedSources.h"
#include "cycle/FileProbes.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace tapemill {

FollowUps::FollowUps(ProgramContext& context, Transfer& transfer)
    : m_context(context), m_state(context.state), m_transfer(transfer),
      m_journal(context.platform.files, context.platform.programFolder)
{
}

void FollowUps::afterConversion(const Conversion& conversion, const FileIdentity& output, const Settings& settings)
{
    m_settings = settings;
    // A conversion made again replaces what waited for its earlier output.
    m_waiting.removeIf([&](const auto& waiting) { return waiting.conversion.nativeOutput == conversion.nativeOutput; });
    FollowUpJournal::Entry entry{conversion, output, {}};
    journal(entry);
    finish(entry, copyOutput(entry));
}

void FollowUps::resumeUnfinished()
{
    if (!m_earlierRunResumed) {
        m_earlierRunResumed = true;
        resumeEarlierRun();
    }
    m_settings = m_state.settings;
    const QList<FollowUpJournal::Entry> waiting = std::exchange(m_waiting, {});
    for (const FollowUpJournal::Entry& entry : waiting) {
        if (m_state.bStopped || !destinationsReady(entry))
            m_waiting.append(entry);
        else
            resume(entry);
    }
}

// Finishes what an earlier run left to do after its conversions, as long as
// each output is still the file that run made.
void FollowUps::resumeEarlierRun()
{
    Platform& platform = m_context.platform;
    m_settings = m_state.settings;
    for (const FollowUpJournal::Entry& entry : m_journal.entries(m_settings)) {
        const Conversion& conversion = entry.conversion;
        if (m_state.bStopped) {
            m_waiting.append(entry);
            continue;
        }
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
        resume(entry);
    }
}

// Whether every destination still without its copy can take it now: a copy
// waits quietly, without a line in the log on every tick, until then.
bool FollowUps::destinationsReady(const FollowUpJournal::Entry& entry) const
{
    const auto missing = [&](const QString& folder) {
        const QString copy = winpath::join(folder, entry.conversion.output.fileName());
        return std::none_of(entry.copies.cbegin(), entry.copies.cend(), [&](const FollowUpJournal::MadeCopy& made) {
            return m_context.platform.files.nativePath(copy) == made.nativePath;
        });
    };
    const QString& output = entry.conversion.output;
    if (m_settings.bUseMemoryCard && missing(winpath::driveRootOf(m_settings.cCardDrive))
        && !m_transfer.CanTransferToCard(m_settings.cCardDrive, output))
        return false;
    return !(m_settings.bUseLocalFolder && missing(m_settings.sLocalFolder)
             && !m_transfer.CanTransferToLocalFolder(m_settings.sLocalFolder, output));
}

// One entry's failure leaves the others to be done.
void FollowUps::resume(FollowUpJournal::Entry entry)
{
    try {
        finish(entry, copyOutput(entry));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        m_context.platform.log.write(QStringLiteral("Kept the source %1: the copies were not finished (%2).")
                                         .arg(entry.conversion.source, QString::fromUtf8(error.what())));
        m_waiting.append(entry);
    }
}

// Deletes the sources that waited for their writers, once none can hold
// them; a source that changed meanwhile is kept.
void FollowUps::deletePendingSources()
{
    Platform& platform = m_context.platform;
    const QList<Conversion> pending = std::exchange(m_pendingDeletions, {});
    for (const Conversion& conversion : pending) {
        QString problem;
        const QFileInfo where(conversion.nativeSource);
        noteRemoval(conversion,
                    platform.writers.removeUnwritten(where.path(), where.fileName(), conversion.identity,
                                                     platform.files, &problem),
                    problem);
    }
}

void FollowUps::forgetPendingDeletion(const Conversion& conversion)
{
    m_pendingDeletions.removeIf(
        [&](const Conversion& pending) { return pending.nativeSource == conversion.nativeSource; });
}

// What a conversion leaves to do is journaled first, so that a program that
// ends or is killed before it is done does it on its next start.
void FollowUps::journal(const FollowUpJournal::Entry& entry)
{
    if (!m_journal.store(entry))
        m_context.platform.log.write(QStringLiteral("Cannot note in %1 that the copies of %2 are still to be made.")
                                         .arg(FollowUpJournal::fileName(), entry.conversion.output));
}

// Copies the output to the card and the local folder as the settings ask,
// except where this program's copy of it is there already. Gives the
// destinations that did not get one.
QStringList FollowUps::copyOutput(FollowUpJournal::Entry& entry)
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

// A copy that was asked for and did not land keeps the source and stays to
// do: it is made once its destination can take it, and only then is the
// source deleted. A stop leaves the rest until the program goes on.
void FollowUps::finish(const FollowUpJournal::Entry& entry, const QStringList& missing)
{
    const Conversion& conversion = entry.conversion;
    if (m_state.bStopped) {
        m_waiting.append(entry);
        return;
    }
    const QString cause = QStringLiteral("copy ") + conversion.output;
    if (!missing.isEmpty()) {
        const QString text = QStringLiteral("Kept the source %1 for now: no copy reached %2. It is copied there once "
                                            "%2 can take it.")
                                 .arg(conversion.source, missing.join(QStringLiteral(" and ")));
        m_context.platform.log.write(text);
        noticeForUser(m_context, cause, text);
        m_waiting.append(entry);
        return;
    }
    noticeGone(m_context, cause);
    if (m_settings.bDeleteSource) {
        deleteSource(conversion);
        return;
    }
    m_journal.remove(conversion);
}

// Only the recording that was converted is deleted: not a file that took its
// name meanwhile, nor one that grew or changed after it was chosen.
void FollowUps::deleteSource(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    const Removal removal = DeleteFileUntilGone(platform, conversion.nativeSource, conversion.identity, m_state.bStopped);
    if (removal.outcome == RemoveOutcome::Held)
        platform.log.write(QStringLiteral("Kept the source %1 for now: %2. It is deleted once no writer can hold it.")
                               .arg(conversion.source, removal.problem));
    noteRemoval(conversion, removal.outcome, removal.problem);
}

// Logs what became of a source; one that a writer may still hold waits.
void FollowUps::noteRemoval(const Conversion& conversion, RemoveOutcome outcome, const QString& problem)
{
    Log& log = m_context.platform.log;
    switch (outcome) {
    case RemoveOutcome::Removed:
        markDeleted(m_state, conversion, m_context.platform.clock.now());
        log.write(QStringLiteral("Deleted the source %1.").arg(conversion.source));
        break;
    case RemoveOutcome::Gone:
        markDeleted(m_state, conversion, m_context.platform.clock.now());
        log.write(QStringLiteral("The source %1 was gone already.").arg(conversion.source));
        break;
    case RemoveOutcome::Held:
        m_pendingDeletions.append(conversion);
        return; // still to do, also for the next start
    case RemoveOutcome::Changed:
    case RemoveOutcome::Failed:
        log.write(QStringLiteral("Kept the source %1: %2.").arg(conversion.source, problem));
        break;
    }
    m_journal.remove(conversion);
}

} // namespace tapemill
