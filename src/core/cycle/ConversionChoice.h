#pragma once

#include "Conversion.h"
#include "ProgramContext.h"
#include "cycle/TargetListing.h"

#include <QList>
#include <QSet>
#include <optional>

namespace tapemill {

// What a tick converts, in the order of the listing: the movie files without
// an output, except those in conflict over an output name and those that
// could be neither converted nor marked (unconvertible), then the sources
// this run converted that grew since. None when Stop came meanwhile.
std::optional<QList<Conversion>> chooseConversions(ProgramContext& context, const TargetListing& listing,
                                                   const QSet<QString>& unconvertible);

} // namespace tapemill
