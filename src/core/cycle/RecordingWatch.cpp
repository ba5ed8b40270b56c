#include "RecordingWatch.h"

#include "WinPath.h"

namespace tapemill {

std::optional<QString> recordingInProgress(ProgramContext& context, const TargetListing& listing)
{
    MainState& state = context.state;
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
        if (verdict.check == WriterCheck::Writer)
            return state.settings.sTargetFolder / name;
        if (verdict.check == WriterCheck::NotARecording)
            state.passedOver.note(platform.log, state.settings.sTargetFolder / name,
                                  QStringLiteral("no recording (%1)").arg(verdict.reason));
        platform.events.keepResponsive();
    }
    return std::nullopt;
}

std::optional<QString> recordingToWaitFor(ProgramContext& context, TargetListing& listing)
{
    if (context.state.settings.runMode == RunMode::Once)
        return std::nullopt;
    listing = TargetListing::take(context.platform.files, context.state.settings, listing);
    return recordingInProgress(context, listing);
}

} // namespace tapemill
