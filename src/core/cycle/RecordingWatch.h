#pragma once

#include "ProgramContext.h"
#include "cycle/TargetListing.h"

#include <QString>

namespace tapemill {

// True when no movie file of the listing is being written; otherwise false
// with the first such file in sRecordingFile. Always true in run-once mode.
// A file that is no recording (special, unreadable) holds nothing back: it
// is passed over and said once in the log.
bool CheckRecordingFinished(ProgramContext& context, const TargetListing& listing, QString& sRecordingFile);

// The same in either mode: what stand-by waits for.
bool NoRecordingInProgress(ProgramContext& context, const TargetListing& listing, QString& sRecordingFile);

// The same on a listing of its own.
bool CheckRecordingFinished(ProgramContext& context, QString& sRecordingFile);

} // namespace tapemill
