#pragma once

#include <array>

class QWindow;

namespace tapemill {

// The five values of the _MOTIF_WM_HINTS property (flags, functions,
// decorations, input mode, status) for a fixed-size window that the user
// may move but not resize, minimise, maximise or close: a border and a
// title bar without buttons.
std::array<long, 5> TitleOnlyMotifHints();

// Asks the X window manager for that frame. Qt states only the functions,
// which some window managers (openbox) ignore when drawing the buttons.
// Call it after the window exists and before it is mapped; on other
// platforms it does nothing.
void ApplyTitleOnlyFrame(QWindow* window);

} // namespace tapemill
