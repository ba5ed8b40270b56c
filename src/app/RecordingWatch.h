#pragma once

#include "app/ProgramContext.h"

#include <QString>

namespace tapemill {

// The listing pattern of the movie files: target folder, "\*." and the extension.
QString MovieFilePattern(const MainState& state);

// True when no movie file in the target folder is being written; otherwise
// false with the first such file in sRecordingFile. Always true in run-once
// mode. Lets window messages run after each name and each probe.
bool CheckRecordingFinished(ProgramContext& context, QString& sRecordingFile);

} // namespace tapemill
