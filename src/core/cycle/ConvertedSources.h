#pragma once

#include "Conversion.h"
#include "MainState.h"

namespace tapemill {

// The sources this run converted (MainState::converted): a source that later
// only grows (its recorder went on after a pause) is converted again, and
// one deleted lately is told apart from a file that takes its name.
void rememberConverted(MainState& state, const Conversion& conversion);
void markDeleted(MainState& state, const Conversion& conversion, const QDateTime& when);
// The same file as converted, with more bytes after the ones it had.
bool grewFrom(const ConvertedSource& converted, const FileIdentity& now);

} // namespace tapemill
