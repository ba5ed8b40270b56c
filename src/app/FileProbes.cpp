#include "FileProbes.h"

namespace tapemill {

namespace {

constexpr int kRetryWaitMs = 100;

} // namespace

void CreateDummyWMVFile(Files& files, const QString& sFilePath)
{
    files.createEmpty(sFilePath);
}

bool IsFileFree(const Files& files, const QString& path)
{
    return files.openShared(path) == ProbeResult::Opened;
}

bool IsNotBeingWritten(const Files& files, const QString& path)
{
    return files.openDenyingWriters(path) != ProbeResult::Failed;
}

void TryDeleteFile(Files& files, const QString& path)
{
    files.remove(path);
}

bool DeleteFileUntilGone(Files& files, EventPump& events, const Clock& clock, const QString& path,
                         const bool& bStopped)
{
    const QDateTime giveUp = clock.now().addSecs(kDeleteBoundSeconds);
    // The first attempt is always made, also when stopping: the stop path
    // itself deletes partial output this way.
    for (bool first = true; files.fileExists(path); first = false) {
        if (first) {
            events.processPending();
        } else {
            if (bStopped || clock.now() >= giveUp)
                return false;
            // Wait briefly for whatever holds the file instead of spinning.
            events.waitForEvents(kRetryWaitMs);
        }
        TryDeleteFile(files, path);
    }
    return true;
}

} // namespace tapemill
