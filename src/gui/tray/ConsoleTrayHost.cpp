#include "ConsoleTrayHost.h"

#include "Clock.h"
#include "PrintableLine.h"
#include "tray/StatusIcons.h"

#include <QRegularExpression>
#include <ostream>

namespace tapemill {

namespace {
// Back to the start of the line, and the line cleared.
constexpr const char* kOverwriteLine = "\r\033[K";
} // namespace

ConsoleTrayHost::ConsoleTrayHost(const Clock& clock, std::ostream& out, bool terminal)
    : m_clock(clock), m_out(out), m_terminal(terminal)
{
}

void ConsoleTrayHost::showProgress(StatusIcon, const QString&, const QString& progress)
{
    if (!m_terminal)
        return;
    m_out << kOverwriteLine << progress.toStdString() << std::flush;
    m_progressShown = true;
}

void ConsoleTrayHost::trayModify(StatusIcon iconId, const QString&)
{
    // The tip may change alone (a reason the user is needed): the console
    // shows the status and its state, each once.
    if (m_printed && m_printed->first == iconId && m_printed->second == m_caption)
        return;
    m_printed = std::pair(iconId, m_caption);
    if (m_progressShown) {
        m_out << kOverwriteLine;
        m_progressShown = false;
    }
    // The whole status, not the shortened tip: the console has room for it.
    const QString line = m_clock.now().toString(QStringLiteral("HH:mm:ss")) + u' ' + stateWord(iconId) + u' '
                         + oneLine(m_caption);
    m_out << line.toStdString() << std::endl;
}

QString ConsoleTrayHost::stateWord(StatusIcon iconId)
{
    switch (iconId) {
    case StatusIcon::Idle:
        return QStringLiteral("idle");
    case StatusIcon::Busy:
        return QStringLiteral("busy");
    case StatusIcon::Transfer:
        return QStringLiteral("transfer");
    case StatusIcon::Attention:
        return QStringLiteral("attention");
    case StatusIcon::Stopped:
        break;
    }
    return QStringLiteral("stopped");
}

// The status's own line breaks become " / "; anything else that would break
// the line (a name's) is written visibly.
QString ConsoleTrayHost::oneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return printableLine(QString(text).replace(lineBreak, QStringLiteral(" / ")));
}

} // namespace tapemill
