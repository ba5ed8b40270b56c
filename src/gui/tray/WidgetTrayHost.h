#pragma once

#include "tray/TrayHost.h"

class QSystemTrayIcon;
class QWidget;

namespace tapemill {

// The status display on the screen: the main window and its tray icon.
class WidgetTrayHost : public TrayHost {
public:
    WidgetTrayHost(QWidget& window, QSystemTrayIcon& tray);

    void setCaption(const QString& caption) override;
    void setWindowIcon(StatusIcon iconId) override;
    void trayAdd(StatusIcon iconId, const QString& tip) override;
    void trayModify(StatusIcon iconId, const QString& tip) override;
    void showProgress(StatusIcon iconId, const QString& tip, const QString& progress) override;
    void trayDelete() override;
    void hideWindow() override;

private:
    QWidget& m_window;
    QSystemTrayIcon& m_tray;
};

} // namespace tapemill
