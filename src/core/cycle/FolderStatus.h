#pragma once

#include "MessageId.h"
#include "ProgramContext.h"

namespace tapemill {

// Shows what the status says of the target folder at the end of a tick or a
// conversion. "Already converted" is said only when it is true: a recording
// the set-up keeps from converting, or a failure since the last conversion
// that succeeded, is said instead, with the attention icon.
void ShowFolderStatus(ProgramContext& context, MessageId message);

// Says that a recording (its Windows path) is being written and waits.
void ShowRecordingInProgress(ProgramContext& context, const QString& sRecordingFile);

} // namespace tapemill
