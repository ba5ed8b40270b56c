#include "RecordingWatch.h"

#include "WinPath.h"

namespace tapemill {

bool CheckRecordingFinished(ProgramContext& context, const TargetListing& listing, QString& sRecordingFile)
{
    sRecordingFile.clear();
    if (context.state.settings.runMode == RunMode::Once)
        return true;
    return NoRecordingInProgress(context, listing, sRecordingFile);
}

bool NoRecordingInProgress(ProgramContext& context, const TargetListing& listing, QString& sRecordingFile)
{
    MainState& state = context.state;
    sRecordingFile.clear();
    Platform& platform = context.platform;
    const QString& folder = listing.nativeFolder();
    platform.writers.refresh(folder);
    // The names whose verdict may have changed since the last look: on a
    // quiet watched folder, none. The first writer among them is the first
    // of the listing, as every writer's verdict is taken again.
    for (const QString& name : platform.writers.namesToLookAt(folder, listing.movieNames())) {
        if (state.bStopped)
            break;
        const WriterVerdict verdict = platform.writers.look(folder, name);
        if (verdict.check == WriterCheck::Writer) {
            sRecordingFile = state.settings.sTargetFolder / name;
            return false;
        }
        if (verdict.check == WriterCheck::NotARecording)
            state.passedOver.note(platform.log, state.settings.sTargetFolder / name,
                                  QStringLiteral("no recording (%1)").arg(verdict.reason));
        platform.events.keepResponsive();
    }
    return true;
}

bool CheckRecordingFinished(ProgramContext& context, QString& sRecordingFile)
{
    return CheckRecordingFinished(context, TargetListing::take(context.platform.files, context.state.settings),
                                  sRecordingFile);
}

} // namespace tapemill
