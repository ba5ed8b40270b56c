#pragma once

#include "StatusSink.h"

#include <QIcon>
#include <QImage>

namespace tapemill {

// The status icons, drawn from the SVG pictures in data/icons: each state has
// a shape of its own in its colour, a dark outline and a glyph, so that it
// reads on light and dark panels and without colour. Idle is a blue clock,
// busy a yellow gear, transfer a red memory card with an arrow into it,
// stopped a white octagon with a stop square, needs attention an orange
// triangle with an exclamation mark.
QImage statusIconImage(StatusIcon iconId, int size = 16);
// Sharp at the usual tray and window sizes, also at twice the pixels.
QIcon statusIcon(StatusIcon iconId);

// The colour that fills the icon's shape, kept pure (blue 0000ff, yellow
// ffff00, red ff0000, white ffffff, orange ff8000) so that each state can be
// told by it.
QRgb statusIconFill(StatusIcon iconId);

// The program's own icon, the same as the idle status icon.
QIcon programIcon();

} // namespace tapemill
