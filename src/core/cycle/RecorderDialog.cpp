/*
 * Finds the dialog by its class and title, then its OK button, and posts a press, a release and a
 * click to the button. If either window is missing, nothing is done.
 */
#include "RecorderDialog.h"

#include <QString>

namespace tapemill {

void DismissRecorderDialog(WindowSystem& windows)
{
    const WindowSystem::WindowId dialog =
        windows.findWindow(QStringLiteral("#32770"), QStringLiteral("予約マネージャー"));
    if (dialog == 0)
        return;
    const WindowSystem::WindowId button = windows.findChild(dialog, QStringLiteral("Button"), QStringLiteral("OK"));
    if (button == 0)
        return;
    windows.postMessage(button, WindowSystem::kButtonDown, 1, 0);
    windows.postMessage(button, WindowSystem::kButtonUp, 0, 0);
    windows.postMessage(button, WindowSystem::kClick, 0, 0);
}

} // namespace tapemill
