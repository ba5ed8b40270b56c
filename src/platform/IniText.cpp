/*
 * Reads and edits INI text as raw bytes by line offsets, never as a parsed structure. splitLines
 * records each line's byte range, findSection takes the first header of a name and the lines up to
 * the next header, and findKey takes the first "key=" line in that range. lookup and hasSection
 * read through these; withValue splices its entry into the original bytes at the offsets found, so
 * every other byte stays as it was.
 */
#include "IniText.h"

#include <QList>

namespace tapemill::ini {

namespace {

struct Line {
    qsizetype begin = 0; // offset of the first byte
    qsizetype end = 0;   // offset after the last byte, line break excluded
};

QList<Line> splitLines(const QByteArray& text)
{
    QList<Line> lines;
    qsizetype begin = 0;
    // A trailing '\n' makes no empty last line: "a\nb" gives two lines, "a\n" one.
    while (begin < text.size()) {
        qsizetype newline = text.indexOf('\n', begin);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        qsizetype end = newline < 0 ? text.size() : newline;
        // A CR before the LF is left out of the line, so "k=v\r\n" at offset 0 gives begin 0, end
        // 3, and the next line starts at 5.
        if (end > begin && text[end - 1] == '\r')
            --end;
        lines.append({begin, end});
        begin = next;
    }
    return lines;
}

QByteArray content(const QByteArray& text, const Line& line)
{
    return text.mid(line.begin, line.end - line.begin);
}

std::optional<QByteArray> sectionName(const QByteArray& line)
{
    // A header needs "[" first and a "]" somewhere; text after "]" is ignored and the name is
    // trimmed, so "[ Rec ] x" gives "Rec". A line without "]" is no header and stays within its
    // section.
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [first, last) of the lines that belong to the first section of
// that name (the header excluded), or nullopt when there is none.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QByteArray& text, const QList<Line>& lines,
                                                           const QByteArray& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(content(text, lines[i]));
        if (!name || !sameName(*name, section))
            continue;
        qsizetype last = i + 1;
        // The section runs to the next line that reads as a header, or to the end of the text.
        while (last < lines.size() && !sectionName(content(text, lines[last])))
            ++last;
        return std::make_pair(i + 1, last);
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const QByteArray& text, const QList<Line>& lines, qsizetype first,
                                 qsizetype last, const QByteArray& key)
{
    for (qsizetype i = first; i < last; ++i) {
        const QByteArray line = content(text, lines[i]);
        // The first '=' splits key from value, so " Path = C:\x=1" has key "Path" and value
        // "C:\x=1"; lines without '=' never match.
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && sameName(line.left(equals).trimmed(), key))
            return i;
    }
    return std::nullopt;
}

QByteArray lineBreakOf(const QByteArray& text)
{
    const qsizetype newline = text.indexOf('\n');
    // "\n" only when the first line break is a bare LF; text with no break, or whose first byte is
    // '\n', gets "\r\n".
    if (newline > 0 && text[newline - 1] != '\r')
        return "\n";
    return "\r\n";
}

QByteArray lineBreakAt(const QByteArray& text, qsizetype position, const QByteArray& fallback)
{
    // Reads the bytes right after a line's end; at the end of the text there are none and the
    // fallback is used.
    if (text.mid(position, 2) == "\r\n")
        return "\r\n";
    if (text.mid(position, 1) == "\n")
        return "\n";
    return fallback;
}

} // namespace

std::optional<QByteArray> lookup(const QByteArray& text, const QByteArray& section, const QByteArray& key)
{
    const QList<Line> lines = splitLines(text);
    const auto range = findSection(text, lines, section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(text, lines, range->first, range->second, key);
    if (!index)
        return std::nullopt;
    const QByteArray line = content(text, lines[*index]);
    return line.mid(line.indexOf('=') + 1).trimmed();
}

bool hasSection(const QByteArray& text, const QByteArray& section)
{
    return findSection(text, splitLines(text), section).has_value();
}

QByteArray withValue(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value)
{
    QByteArray safeValue = value;
    safeValue.replace('\r', ' ').replace('\n', ' ');
    const QByteArray entry = key + '=' + safeValue;
    const QByteArray lineBreak = lineBreakOf(text);
    const QList<Line> lines = splitLines(text);

    const auto range = findSection(text, lines, section);
    if (!range) {
        QByteArray result = text;
        // An unterminated last line gets a break first: "[a]\nx=1" with section b, key k, value v
        // becomes "[a]\nx=1\n[b]\nk=v\n".
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += lineBreak;
        return result + '[' + section + ']' + lineBreak + entry + lineBreak;
    }

    if (const auto index = findKey(text, lines, range->first, range->second, key)) {
        const Line& line = lines[*index];
        // Only that line's bytes are replaced, its line break kept; the key is written as the
        // caller spells it, so "PATH=a" set through "Path" becomes "Path=b".
        return text.left(line.begin) + entry + text.mid(line.end);
    }

    // A new key goes after the section's last line that is not blank.
    qsizetype after = range->first - 1;
    // Starting at the header line puts an entry of an empty section right after its header; blank
    // lines at the section's end stay after the new entry.
    for (qsizetype i = range->first; i < range->second; ++i) {
        if (!content(text, lines[i]).trimmed().isEmpty())
            after = i;
    }
    const Line& anchor = lines[after];
    const qsizetype insertAt = anchor.end;
    // The new line takes the line break of the line it follows.
    const QByteArray anchorBreak = lineBreakAt(text, anchor.end, lineBreak);
    QByteArray insertion = anchorBreak + entry;
    // Keep the anchor's own line break after the inserted entry.
    if (anchor.end == text.size())
        insertion += anchorBreak;
    // "[a]\nx=1\n\n[b]\n" with y=2 inserts "\ny=2" at the end of "x=1", giving
    // "[a]\nx=1\ny=2\n\n[b]\n"; "[a]\r\nx=1" ends at its anchor and gives "[a]\r\nx=1\r\ny=2\r\n".
    return text.left(insertAt) + insertion + text.mid(insertAt);
}

} // namespace tapemill::ini
