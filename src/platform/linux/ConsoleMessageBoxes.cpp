#include "ConsoleMessageBoxes.h"

#include <QRegularExpression>
#include <ostream>

namespace tapemill {

ConsoleMessageBoxes::ConsoleMessageBoxes(std::ostream& out) : m_out(out) {}

MessageAnswer ConsoleMessageBoxes::show(const QString& text, const QString& caption, MessageIcon,
                                        MessageButtons buttons)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    const QString body = QString(text).replace(lineBreak, QStringLiteral("\n"));
    m_out << caption.toStdString() << ": " << body.toStdString() << std::endl;
    return SafeAnswer(buttons);
}

} // namespace tapemill
