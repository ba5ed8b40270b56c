/*
 * Turns a line into one that shows as a single line. Characters that could break or reorder it,
 * and characters standing for raw name bytes, become visible escapes.
 */
#include "PrintableLine.h"

#include "FileSystemName.h"

#include <algorithm>

namespace tapemill {

namespace {

bool mustBeEscaped(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) // C0, DEL and C1 controls
        || c == 0x2028 || c == 0x2029 // line and paragraph separators
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069); // direction embeddings and overrides
}

} // namespace

QString printableLine(const QString& line)
{
    const auto needsEscape = [](QChar c) { return mustBeEscaped(c.unicode()); };
    const auto shownDifferently = [&](QChar c) { return needsEscape(c) || isEscapedByte(c.unicode()); };
    // Most lines need no change and are returned as they are.
    if (std::none_of(line.cbegin(), line.cend(), shownDifferently))
        return line;
    QString printable;
    printable.reserve(line.size() + 16);
    for (const QChar c : line) {
        // The byte check comes first, so a byte escape wins. The character kEscapeBase + 0x0A
        // becomes <0x0A>, and U+001B becomes <U+001B>.
        if (isEscapedByte(c.unicode()))
            printable += QStringLiteral("<0x%1>").arg(QString::number(c.unicode() - kEscapeBase, 16).toUpper(), 2, u'0');
        else if (needsEscape(c))
            printable += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
        else
            printable += c;
    }
    return printable;
}

} // namespace tapemill
