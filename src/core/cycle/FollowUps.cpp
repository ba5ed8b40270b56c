#include "FollowUps.h"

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
    FollowUpJournal::Entry entry{conversion, output, {}};
    journal(entry);
    finish(entry, copyOutput(entry));
}

// Finishes what an earlier run left to do after its conversions, as long as
// each output is still the file that run made.
void FollowUps::resumeInterrupted()
{
    Platform& platform = m_context.platform;
    m_settings = m_state.settings;
    for (FollowUpJournal::Entry entry : m_journal.entries()) {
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
        finish(entry, copyOutput(entry));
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

// A copy that was asked for and did not land keeps the source: it may be the
// only way to that movie for the destination. A stop leaves the rest to the
// next start.
void FollowUps::finish(const FollowUpJournal::Entry& entry, const QStringList& missing)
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

// Only the recording that was converted is deleted: not a file that took its
// name meanwhile, nor one that grew or changed after it was chosen.
void FollowUps::deleteSource(const Conversion& conversion)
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
