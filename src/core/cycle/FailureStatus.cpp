/*
 * Holds at most one shown failure in the state, with its notice. forgetRemovedFailure drops it
 * once the source is gone, or once a non-empty output is no longer a file this program made.
 */
#include "cycle/FailureStatus.h"

#include "Notices.h"

namespace tapemill {

void showFailure(ProgramContext& context, const Conversion& conversion, const QString& cause, const QString& status)
{
    // Clearing first withdraws the earlier failure's notice, since only the latest one is said.
    clearFailure(context);
    context.state.failure = ShownFailure{status, cause, conversion.nativeSource, conversion.nativeOutput};
    noticeForUser(context, cause, status);
}

void clearFailure(ProgramContext& context)
{
    if (const auto failure = std::exchange(context.state.failure, std::nullopt))
        noticeGone(context, failure->cause);
}

void forgetRemovedFailure(ProgramContext& context)
{
    const MainState& state = context.state;
    if (!state.failure)
        return;
    const Files& files = context.platform.files;
    const QString& output = state.failure->nativeOutput;
    if (files.somethingAt(state.failure->nativeSource) && (output.isEmpty() || state.madeFiles.ours(files, output)))
        return;
    clearFailure(context);
}

} // namespace tapemill
