#pragma once

class QObject;
class QWidget;

namespace tapemill {

// True for controls whose text the user edits (text boxes, drop-down lists):
// those keep their designed font in either edition.
bool HasTextProperty(const QObject* object);

// In the English edition, gives the window and each of its controls that is
// not a text box or drop-down list the font "MS Sans Serif", keeping size,
// weight and underline. The Japanese edition changes nothing.
void ApplyEditionFont(QWidget* window);

} // namespace tapemill
