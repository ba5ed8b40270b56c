#include "FileProbes.h"

#include <QFileInfo>

namespace tapemill {

namespace {

constexpr int kRetryWaitMs = 100;

} // namespace

bool CreateDummyWMVFile(Files& files, const QString& nativePath, const FileIdentity& recording, QString* problem)
{
    return files.createNewEmpty(nativePath, recording, problem);
}

bool IsFileFree(const Files& files, const QString& path)
{
    return files.openShared(path) == ProbeResult::Opened;
}

RemoveOutcome DeleteFileUntilGone(Platform& platform, const QString& nativePath, const FileIdentity& identity,
                                  const bool& bStopped, QString* problem)
{
    const QFileInfo where(nativePath);
    const QDateTime giveUp = platform.clock.now().addSecs(kDeleteBoundSeconds);
    platform.events.processPending();
    for (;;) {
        const RemoveOutcome outcome =
            platform.writers.removeUnwritten(where.path(), where.fileName(), identity, platform.files, problem);
        if (outcome != RemoveOutcome::Failed || bStopped || platform.clock.now() >= giveUp)
            return outcome;
        // Wait briefly for whatever holds the file instead of spinning.
        platform.events.waitForEvents(kRetryWaitMs);
    }
}

} // namespace tapemill
