#pragma once

#include "ProgramContext.h"

#include <QString>

namespace tapemill {

// Tells the user of what only the user can mend: once per cause (a recording
// held or marked, an output kept short, a copy that waits) beyond the tray,
// with the log to open, and for as long as it lasts in the tray's icon and
// tip; withdrawn once the cause is gone.
void noticeForUser(ProgramContext& context, const QString& cause, const QString& text);
void noticeGone(ProgramContext& context, const QString& cause);

} // namespace tapemill
