#pragma once

#include "ProgramContext.h"

#include <QString>

namespace tapemill {

// Tells the user, beyond the tray, of what only the user can mend: once per
// cause (a recording held or marked, a copy that waits), with the log to
// open; withdrawn once the cause is gone.
void noticeForUser(ProgramContext& context, const QString& cause, const QString& text);
void noticeGone(ProgramContext& context, const QString& cause);

} // namespace tapemill
