/*
 * Writes each tray status change as one line on a text stream, prefixed with the clock's time and
 * a state word.
 */
#include "ConsoleTrayHost.h"

#include "StatusIcons.h"
#include "platform/Clock.h"

#include <QRegularExpression>
#include <ostream>

namespace tapemill {

ConsoleTrayHost::ConsoleTrayHost(const Clock& clock, std::ostream& out) : m_clock(clock), m_out(out) {}

// Output looks like "09:15:02 transfer " followed by the caption with its line breaks joined.
void ConsoleTrayHost::trayModify(int iconId, const QString&)
{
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
    default:
        // Any icon id not listed, including a stopped icon, prints "stopped".
        return QStringLiteral("stopped");
    }
}

QString ConsoleTrayHost::oneLine(const QString& text)
{
    // CRLF is tried first, so a Windows break becomes one " / " instead of two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(lineBreak, QStringLiteral(" / "));
}

} // namespace tapemill
