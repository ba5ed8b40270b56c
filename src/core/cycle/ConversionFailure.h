#pragma once

#include "Conversion.h"
#include "ProgramContext.h"

namespace tapemill {

// Wait after a fault of the set-up before the recording is tried again.
constexpr int kSetUpRetrySeconds = 30;
// How long a held recording refuses stand-by: a fault nobody mends must not
// keep the computer awake for good.
constexpr int kSetUpStandbyHoldSeconds = 30 * 60;

// The recording cannot be read by the encoder: an empty placeholder output
// marks it, so that the polling cycle does not offer it again. It is made
// only where nothing is; where it cannot be made, the recording is left
// alone for as long as the program runs (Unconvertible) instead of being
// encoded again on every tick.
ConversionEnd markUnconvertible(ProgramContext& context, const Conversion& conversion, const QString& reason);

// The set-up is at fault (a session file or folder that cannot be written,
// an encoder that cannot start, an I/O error), not the recording: nothing
// marks it, the status says what is wrong, and the recording waits
// kSetUpRetrySeconds before it is tried again.
ConversionEnd holdForSetUpFault(ProgramContext& context, const Conversion& conversion, const QString& reason);

} // namespace tapemill
