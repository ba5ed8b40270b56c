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

void ConsoleTrayHost::showProgress(int, const QString&, const QString& progress)
{
    if (!m_terminal)
        return;
    m_out << kOverwriteLine << progress.toStdString() << std::flush;
    m_progressShown = true;
}

void ConsoleTrayHost::trayModify(int iconId, const QString&)
{
    if (m_progressShown) {
        m_out << kOverwriteLine;
        m_progressShown = false;
    }
    // The whole status, not the shortened tip: the console has room for it.
    const QString line = m_clock.now().toString(QStringLiteral("HH:mm:ss")) + u' ' + stateWord(iconId) + u' '
                         + oneLine(m_caption);
    m_out << line.toStdString() << std::endl;
}

QString ConsoleTrayHost::stateWord(int iconId)
{
    switch (iconId) {
    case icon::kIdle:
        return QStringLiteral("idle");
    case icon::kBusy:
        return QStringLiteral("busy");
    case icon::kTransfer:
        return QStringLiteral("transfer");
    case icon::kAttention: return QStringLiteral("attention");
    default:
        return QStringLiteral("stopped");
    }
}

// The status's own line breaks become " / "; anything else that would break
// the line (a name's) is written visibly.
QString ConsoleTrayHost::oneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return printableLine(QString(text).replace(lineBreak, QStringLiteral(" / ")));
}

} // namespace tapemill
