/*
 * Holds small probes over Files and the writers service: making an empty marker output, checking
 * that a file opens shared, and deleting a source with retries. Each retry is bounded by
 * kDeleteBoundSeconds and by the stop flag.
 */
#include "FileProbes.h"

#include <QFileInfo>

namespace tapemill {

namespace {

constexpr int kRetryWaitMs = 100;

} // namespace

std::optional<QString> CreateDummyWMVFile(Files& files, const QString& nativePath, const FileIdentity& recording)
{
    QString problem;
    // No reason on success; otherwise the reason that Files wrote into problem.
    if (files.createNewEmpty(nativePath, recording, &problem))
        return std::nullopt;
    return problem;
}

bool IsFileFree(const Files& files, const QString& path)
{
    return files.openShared(path) == ProbeResult::Opened;
}

Removal DeleteFileUntilGone(Platform& platform, const QString& nativePath, const FileIdentity& identity,
                            const bool& bStopped)
{
    const QFileInfo where(nativePath);
    const QDateTime giveUp = platform.clock.now().addSecs(kDeleteBoundSeconds);
    platform.events.processPending();
    for (;;) {
        Removal removal;
        removal.outcome =
            platform.writers.removeUnwritten(where.path(), where.fileName(), identity, platform.files, &removal.problem);
        // Only Failed is retried. Removed, Gone, Held and Changed return at once. bStopped is read
        // by reference on each pass, so a Stop set while events run ends the loop.
        if (removal.outcome != RemoveOutcome::Failed || bStopped || platform.clock.now() >= giveUp)
            return removal;
        // Wait briefly for whatever holds the file instead of spinning.
        platform.events.waitForEvents(kRetryWaitMs);
    }
}

} // namespace tapemill
