#pragma once

#include <QString>

namespace tapemill {

class Log;
class MessageBoxes;

// Keeps a start that failed where its user finds it: standard error alone is
// lost when the program was started from the desktop. The log gets it (where
// one can be written) and, on a display, a message box shows it.
void keepStartupFailure(const QString& reason, Log& log, MessageBoxes* boxes);

} // namespace tapemill
