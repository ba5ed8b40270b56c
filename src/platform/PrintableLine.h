#pragma once

#include <QString>

namespace tapemill {

// A line as it may go into the log or onto the console. A file name can
// hold anything but '/' and NUL: characters that would end the line or
// change how the rest of it shows (control characters, line and paragraph
// separators, direction overrides) are written as <U+XXXX>, so that a name
// can neither start a line of its own nor hide what follows it. A byte of a
// name that is no text is written as <0xNN>.
QString printableLine(const QString& line);

} // namespace tapemill
