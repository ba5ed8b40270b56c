/*
 * Sets the status box text and icon. An AllConverted status yields first to a set-up hold, then to
 * the shown failure, each with the attention icon. Otherwise the message is filled with the target
 * folder and file extension and shown with the idle icon.
 */
#include "cycle/FolderStatus.h"

#include "Catalogue.h"
#include "cycle/OutputNaming.h"

namespace tapemill {

namespace {

// The hold tried last, as the one the user most likely wants to hear of.
QString heldStatus(const MainState& state)
{
    // Needs a non-empty held map, which the caller checks. Starting from the first entry, the one
    // with the latest retryAt is kept; on equal times the earlier entry stays.
    auto latest = state.held.cbegin();
    for (auto it = state.held.cbegin(); it != state.held.cend(); ++it) {
        if (it->retryAt > latest->retryAt)
            latest = it;
    }
    return GetRcText(MessageId::SetUpFault, {latest.key(), latest->reason});
}

} // namespace

void ShowFolderStatus(ProgramContext& context, MessageId message)
{
    const MainState& state = context.state;
    QString text;
    if (message == MessageId::AllConverted && !state.held.isEmpty())
        text = heldStatus(state);
    else if (message == MessageId::AllConverted && state.failure)
        text = state.failure->status;
    // An empty text, from neither case applying or an empty failure status, falls through to the
    // usual message.
    if (!text.isEmpty()) {
        context.view.setStatusBoxText(text);
        context.view.ShowStatus(text, StatusIcon::Attention);
        return;
    }
    const Settings& settings = state.settings;
    text = GetRcText(message, {FixDriveRoot(settings.sTargetFolder), settings.sFileExt});
    context.view.setStatusBoxText(text);
    context.view.ShowStatus(text, StatusIcon::Idle);
}

void ShowRecordingInProgress(ProgramContext& context, const QString& sRecordingFile)
{
    const QString text = GetRcText(MessageId::WaitForRecording, {sRecordingFile});
    context.view.setStatusBoxText(text);
    context.view.ShowStatus(text, StatusIcon::Busy);
    // Repaints at once so the text is seen before the wait, not at the next paint.
    context.view.repaint();
}

} // namespace tapemill
