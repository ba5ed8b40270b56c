/*
 * Acts only when the presence of a tray host changes. When the host goes away, it logs, shows the
 * window and raises a notice under the "no tray" cause. When the host comes back, it withdraws
 * that notice and puts the icon back if the program was in the tray.
 */
#include "cycle/TrayCheck.h"

#include "Notices.h"

namespace tapemill {

namespace {
const QString kCause = QStringLiteral("no tray");
} // namespace

void TrayCheck::check()
{
    MainWindowView& view = m_context.view;
    const bool present = view.trayHostPresent();
    // The check starts as present, so a host that is there at start causes nothing.
    if (present == !m_missing)
        return;
    m_missing = !present;
    if (m_missing) {
        const QString text = QStringLiteral(
            "No tray is there to hold the Tapemill icon: its window is shown "
            "instead until a tray is there again.");
        m_context.platform.log.write(text);
        view.showWindow();
        noticeForUser(m_context, kCause, text);
        return;
    }
    m_context.platform.log.write(QStringLiteral("A tray is there again: the Tapemill icon goes back into it."));
    noticeGone(m_context, kCause);
    if (m_context.state.bInTray)
        view.AddTrayIcon();
}

} // namespace tapemill
