#pragma once

#include "StatusSink.h"

#include <QIcon>
#include <QImage>

namespace tapemill {

// The status icon with that id: 16 x 16 pixels in the 16-colour palette,
// fully opaque; a coloured square in a one-pixel white frame, or all white
// for the stopped state. Any other id gives the stopped icon.
QImage statusIconImage(int iconId);
QIcon statusIcon(int iconId);

// The program's own icon, the same as the idle status icon.
QIcon programIcon();

} // namespace tapemill
