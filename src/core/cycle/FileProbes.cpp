#include "FileProbes.h"

namespace tapemill {

namespace {

constexpr int kRetryWaitMs = 100;

} // namespace

bool CreateDummyWMVFile(Files& files, const QString& nativePath, QString* problem)
{
    return files.createNewEmpty(nativePath, problem);
}

bool IsFileFree(const Files& files, const QString& path)
{
    return files.openShared(path) == ProbeResult::Opened;
}

RemoveOutcome DeleteFileUntilGone(Files& files, EventPump& events, const Clock& clock, const QString& nativePath,
                                  const FileIdentity& identity, const bool& bStopped, QString* problem)
{
    const QDateTime giveUp = clock.now().addSecs(kDeleteBoundSeconds);
    events.processPending();
    for (;;) {
        const RemoveOutcome outcome = files.removeIfSame(nativePath, identity, problem);
        if (outcome != RemoveOutcome::Failed || bStopped || clock.now() >= giveUp)
            return outcome;
        // Wait briefly for whatever holds the file instead of spinning.
        events.waitForEvents(kRetryWaitMs);
    }
}

} // namespace tapemill
