#pragma once

#include "ProgramContext.h"
#include "cycle/TargetListing.h"

#include <QString>
#include <optional>

namespace tapemill {

// The first movie file of the listing that is being written (its Windows
// path), if any: what stand-by and, in run-always mode, conversions wait
// for. A file that is no recording (special, unreadable) holds nothing back:
// it is passed over and said once in the log.
std::optional<QString> recordingInProgress(ProgramContext& context, const TargetListing& listing);

// The same on a listing of the caller's, taken again only where the folder
// changed since, in run-always mode only: a run-once run converts regardless.
std::optional<QString> recordingToWaitFor(ProgramContext& context, TargetListing& listing);

} // namespace tapemill
