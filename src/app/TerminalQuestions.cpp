/*
 * Shows message boxes as text on a stream and reads each answer from input one line at a time.
 */
#include "TerminalQuestions.h"

#include <istream>
#include <ostream>
#include <string>

namespace tapemill {

TerminalQuestions::TerminalQuestions(std::istream& in, std::ostream& out, bool interactive)
    : m_in(in), m_out(out), m_interactive(interactive)
{
}

MessageAnswer TerminalQuestions::show(const QString& text, const QString&, MessageIcon, MessageButtons buttons)
{
    // Any buttons other than a plain Ok count as a question.
    const bool question = buttons != MessageButtons::Ok;
    if (question && !m_interactive)
        return SafeAnswer(buttons);
    // Windows line ends in the text become single newlines before printing.
    m_out << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString() << '\n';
    if (!question)
        return MessageAnswer::Ok;
    const bool yesNo = buttons == MessageButtons::YesNo;
    // Unrecognised input repeats the prompt. Case and surrounding spaces are ignored, so " Cancel
    // " counts as "cancel", giving No for YesNo and Cancel otherwise.
    for (;;) {
        m_out << (yesNo ? "[y/n]: " : "[ok/cancel]: ") << std::flush;
        std::string line;
        if (!std::getline(m_in, line))
            break;
        const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QLatin1String("ok"))
            return yesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        if (answer == QLatin1String("n") || answer == QLatin1String("no") || answer == QLatin1String("cancel"))
            return yesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
    // The loop ends only at end of input or on a read error; the safe answer is then printed as
    // the choice made.
    const MessageAnswer safe = SafeAnswer(buttons);
    m_out << (safe == MessageAnswer::No ? "(answered no)" : "(answered cancel)") << '\n';
    return safe;
}

} // namespace tapemill
