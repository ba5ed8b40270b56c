#pragma once

#include "tray/TrayHost.h"

#include <QString>
#include <QStringList>

namespace tapemill {

// The status display: while the icon is in the tray, the caption, the
// window icon and the tray tip follow the latest status. It keeps the
// caption and icon it has set, so that a repeated status costs nothing.
// While something needs the user, an idle status shows the attention icon,
// and the tip gives the reason whole on its second line.
class StatusDisplay {
public:
    // The tray tip's first line holds this many characters of the caption,
    // as the fixed tip field of the original tray did; a reason cut there is
    // given whole on the next line (Qt's tip has no such limit).
    static constexpr int kTipLength = 127;

    // bInTray and bStopped belong to the main-window state; bInTray is
    // written here by AddTrayIcon and RemoveTrayIcon.
    StatusDisplay(TrayHost& host, bool& bInTray, const bool& bStopped);

    void ShowStatus(const QString& text, StatusIcon iconId);
    // How far a conversion is, on a second line of the tip that the cut of
    // the status does not touch; a new status drops it.
    void ShowProgress(const QString& progress);
    // What only the user can mend, each said whole, the latest last; empty
    // once nothing is left.
    void setAttention(const QStringList& reasons);
    void AddTrayIcon();
    void RemoveTrayIcon();

    // The caption and icon set outside a status: the program's title by
    // SetMainCaptions, the program's icon at start-up.
    void setCaption(const QString& caption);
    void setIcon(StatusIcon iconId);

    const QString& caption() const { return m_caption; }
    StatusIcon iconId() const { return m_iconId; }

private:
    StatusIcon shownIcon() const;
    QString tip() const;

    TrayHost& m_host;
    bool& m_inTray;
    const bool& m_stopped;
    QString m_caption;
    QString m_progress;
    QStringList m_attention;
    StatusIcon m_statusIcon; // as the status asked, before stop and attention
    StatusIcon m_iconId;
};

} // namespace tapemill
