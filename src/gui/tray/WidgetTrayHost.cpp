/*
 * Carries out the status display's changes on a QWidget and a QSystemTrayIcon held by reference,
 * so both must outlive this host; every icon comes from statusIcon, which draws each state's
 * images once and reuses them.
 */
#include "WidgetTrayHost.h"

#include "tray/StatusIcons.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace tapemill {

WidgetTrayHost::WidgetTrayHost(QWidget& window, QSystemTrayIcon& tray) : m_window(window), m_tray(tray) {}

void WidgetTrayHost::setCaption(const QString& caption)
{
    m_window.setWindowTitle(caption);
}

void WidgetTrayHost::setWindowIcon(StatusIcon iconId)
{
    m_window.setWindowIcon(statusIcon(iconId));
    // update only schedules a repaint, so the window shows the new icon on the next paint.
    m_window.update();
}

void WidgetTrayHost::trayAdd(StatusIcon iconId, const QString& tip)
{
    m_tray.setIcon(statusIcon(iconId));
    m_tray.setToolTip(tip);
    // Adding again after the tray host restarted: hiding first makes the
    // icon register with the new host.
    if (m_tray.isVisible())
        m_tray.hide();
    m_tray.show();
}

void WidgetTrayHost::trayModify(StatusIcon iconId, const QString& tip)
{
    m_tray.setIcon(statusIcon(iconId));
    m_tray.setToolTip(tip);
}

// Progress changes only the tip's second line, so the icon is left as it is.
void WidgetTrayHost::showProgress(StatusIcon, const QString& tip, const QString&)
{
    m_tray.setToolTip(tip);
}

void WidgetTrayHost::trayDelete()
{
    m_tray.hide();
}

void WidgetTrayHost::hideWindow()
{
    m_window.hide();
}

} // namespace tapemill
