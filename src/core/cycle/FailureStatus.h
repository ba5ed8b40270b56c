#pragma once

#include "Conversion.h"
#include "ProgramContext.h"

namespace tapemill {

// The failure the status says instead of "already converted" (a recording
// marked as unreadable, an output kept short), with its notice: one at a
// time, the latest.
void showFailure(ProgramContext& context, const Conversion& conversion, const QString& cause, const QString& status);
// A conversion succeeded: the failure is no longer said.
void clearFailure(ProgramContext& context);
// Once the user removed the recording or the output that failed, nothing is
// left to mend: the status goes back to the usual one. A failure without
// output (a recording left alone) lasts while its recording is there.
void forgetRemovedFailure(ProgramContext& context);

} // namespace tapemill
