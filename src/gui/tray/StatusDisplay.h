#pragma once

#include "tray/TrayHost.h"

#include <QString>

namespace tapemill {

// The status display: while the icon is in the tray, the caption, the
// window icon and the tray tip follow the latest status. It keeps the
// caption and icon it has set, so that a repeated status costs nothing.
class StatusDisplay {
public:
    // The tray tip holds this many characters of the caption.
    static constexpr int kTipLength = 127;

    // bInTray and bStopped belong to the main-window state; bInTray is
    // written here by AddTrayIcon and RemoveTrayIcon.
    StatusDisplay(TrayHost& host, bool& bInTray, const bool& bStopped);

    void ShowStatus(const QString& text, StatusIcon iconId);
    // How far a conversion is, on a second line of the tip that the cut of
    // the status does not touch; a new status drops it.
    void ShowProgress(const QString& progress);
    void AddTrayIcon();
    void RemoveTrayIcon();

    // The caption and icon set outside a status: the program's title by
    // SetMainCaptions, the program's icon at start-up.
    void setCaption(const QString& caption);
    void setIcon(StatusIcon iconId);

    const QString& caption() const { return m_caption; }
    StatusIcon iconId() const { return m_iconId; }

private:
    QString tip() const;

    TrayHost& m_host;
    bool& m_inTray;
    const bool& m_stopped;
    QString m_caption;
    QString m_progress;
    StatusIcon m_iconId;
};

} // namespace tapemill
