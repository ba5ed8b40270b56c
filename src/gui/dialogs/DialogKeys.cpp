/*
 * Decides by key code alone, so Shift or Ctrl do not change the answer.
 */
#include "DialogKeys.h"

#include <QKeyEvent>

namespace tapemill {

bool isDialogKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace tapemill
