#include "StatusDisplay.h"

#include "Catalogue.h"
#include "tray/StatusIcons.h"

namespace tapemill {

StatusDisplay::StatusDisplay(TrayHost& host, bool& bInTray, const bool& bStopped)
    : m_host(host), m_inTray(bInTray), m_stopped(bStopped), m_statusIcon(StatusIcon::Idle), m_iconId(StatusIcon::Idle)
{
}

void StatusDisplay::ShowStatus(const QString& text, StatusIcon iconId)
{
    if (!m_inTray) {
        setCaption(GetRcString(MessageId::Title));
        return;
    }
    // Called on every tick with a mostly unchanged status: an unchanged
    // caption leaves the icon and the tray alone.
    if (m_caption == text)
        return;
    setCaption(text);
    m_progress.clear();
    m_statusIcon = iconId;
    setIcon(shownIcon());
    m_host.trayModify(m_iconId, tip());
}

void StatusDisplay::setAttention(const QStringList& reasons)
{
    if (m_attention == reasons)
        return;
    m_attention = reasons;
    if (!m_inTray)
        return;
    setIcon(shownIcon());
    m_host.trayModify(m_iconId, tip());
}

StatusIcon StatusDisplay::shownIcon() const
{
    // A transfer stays red while stopped; every other status shows white.
    if (m_stopped && m_statusIcon != StatusIcon::Transfer)
        return StatusIcon::Stopped;
    // Idle says all is well: not while something needs the user.
    if (m_statusIcon == StatusIcon::Idle && !m_attention.isEmpty())
        return StatusIcon::Attention;
    return m_statusIcon;
}

void StatusDisplay::ShowProgress(const QString& progress)
{
    if (!m_inTray || m_progress == progress)
        return;
    m_progress = progress;
    m_host.showProgress(m_iconId, tip(), progress);
}

void StatusDisplay::AddTrayIcon()
{
    m_inTray = true;
    m_host.trayAdd(m_iconId, tip());
    m_host.hideWindow();
}

void StatusDisplay::RemoveTrayIcon()
{
    m_inTray = false;
    m_host.trayDelete();
}

void StatusDisplay::setCaption(const QString& caption)
{
    m_caption = caption;
    m_host.setCaption(caption);
}

void StatusDisplay::setIcon(StatusIcon iconId)
{
    m_iconId = iconId;
    m_host.setWindowIcon(iconId);
}

QString StatusDisplay::tip() const
{
    QString tip = m_caption.left(kTipLength);
    // Never end the tip in half a character.
    if (!tip.isEmpty() && tip.back().isHighSurrogate())
        tip.chop(1);
    // The first line is cut where the tip of old ended; the reason the user
    // is needed is given whole below it: the status's own when it is one,
    // else the latest.
    const bool cut = tip.size() < m_caption.size();
    if (!m_attention.contains(m_caption))
        tip += m_attention.isEmpty() ? QString() : u'\n' + m_attention.constLast();
    else if (cut)
        tip += u'\n' + m_caption;
    return m_progress.isEmpty() ? tip : tip + u'\n' + m_progress;
}

} // namespace tapemill
