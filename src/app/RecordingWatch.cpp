/*
 * Looks through the target folder's movie files for one that another process still holds open for
 * writing, so that the caller can tell whether a recording is in progress.
 */
#include "RecordingWatch.h"

#include "app/FileProbes.h"
#include "app/OutputNaming.h"
#include "platform/WinPath.h"

namespace tapemill {

QString MovieFilePattern(const MainState& state)
{
    return state.sTargetFolder + QStringLiteral("\\*.") + state.sFileExt;
}

bool CheckRecordingFinished(ProgramContext& context, QString& sRecordingFile)
{
    MainState& state = context.state;
    sRecordingFile.clear();
    if (state.sRunMode == QLatin1String("1"))
        return true;

    Files& files = context.platform.files;
    EventPump& events = context.platform.events;
    QStringList kept;
    // With a wmv extension, outputs ending in "_PPC.WMV" match the pattern too, so they are
    // skipped here and never probed.
    for (const QString& name : files.list(MovieFilePattern(state), ListFilter::Files)) {
        if (IsOutputOfWmvSource(name))
            continue;
        if (state.bStopped)
            break;
        kept.append(winpath::join(state.sTargetFolder, name));
        events.processPending();
    }
    for (const QString& path : kept) {
        // A stop ends the scan with true, the same answer as when no file is being written.
        if (state.bStopped)
            break;
        const bool free = IsNotBeingWritten(files, path);
        if (!free) {
            sRecordingFile = path;
            return false;
        }
        events.processPending();
    }
    return true;
}

} // namespace tapemill
