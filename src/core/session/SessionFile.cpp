#include "SessionFile.h"

#include "Error.h"

#include <cstring>

namespace tapemill {

namespace {

// The span of an attribute's value inside a start tag, without its quotes.
struct ValueSpan {
    qsizetype begin;
    qsizetype end;
};

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Where a markup construct that holds no attributes ends: comments, CDATA
// sections, processing instructions, declarations and end tags.
qsizetype endOfNonElement(const QString& text, qsizetype at)
{
    struct Construct {
        const char* opening;
        const char* closing;
    };
    static const Construct constructs[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"</", ">"}, {"<!", ">"},
    };
    for (const Construct& c : constructs) {
        const QString opening = QString::fromLatin1(c.opening);
        if (QStringView(text).mid(at).startsWith(opening)) {
            const qsizetype closing = text.indexOf(QString::fromLatin1(c.closing), at + opening.size());
            return closing < 0 ? text.size() : closing + qsizetype(std::strlen(c.closing));
        }
    }
    return -1;
}

// Reads the attributes of the start tag at "at" and notes the values of
// those named "name"; returns where the tag ends.
qsizetype scanStartTag(const QString& text, qsizetype at, const QString& name, QList<ValueSpan>& spans)
{
    qsizetype i = at + 1;
    while (i < text.size() && !isXmlSpace(text[i]) && text[i] != u'>' && text[i] != u'/')
        ++i; // the element's name
    for (;;) {
        while (i < text.size() && isXmlSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] == u'>' || text[i] == u'/' || text[i] == u'<')
            break;
        const qsizetype nameBegin = i;
        while (i < text.size() && !isXmlSpace(text[i]) && text[i] != u'=' && text[i] != u'>')
            ++i;
        const QStringView attribute = QStringView(text).mid(nameBegin, i - nameBegin);
        while (i < text.size() && isXmlSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != u'=')
            break; // not well formed: the reader refuses it anyway
        ++i;
        while (i < text.size() && isXmlSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            break;
        const QChar quote = text[i];
        const qsizetype valueEnd = text.indexOf(quote, i + 1);
        if (valueEnd < 0)
            return text.size();
        if (attribute == name)
            spans.append(ValueSpan{i + 1, valueEnd});
        i = valueEnd + 1;
    }
    const qsizetype close = text.indexOf(u'>', i);
    return close < 0 ? text.size() : close + 1;
}

// The values of every attribute of that name on an element, as an XML
// reader sees them: names inside comments, CDATA or other values do not count.
QList<ValueSpan> attributeValues(const QString& text, const QString& name)
{
    QList<ValueSpan> spans;
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && at < text.size(); at = text.indexOf(u'<', at)) {
        const qsizetype skipped = endOfNonElement(text, at);
        at = skipped >= 0 ? skipped : scanStartTag(text, at, name, spans);
    }
    return spans;
}

// A reader turns a tab or a line break written as it is into a blank, so
// they are written as character references to read back as they are.
QString escapedForAttribute(const QString& value)
{
    QString escaped = value.toHtmlEscaped(); // & < > "
    return escaped.replace(u'\'', QStringLiteral("&apos;"))
        .replace(u'\t', QStringLiteral("&#9;"))
        .replace(u'\n', QStringLiteral("&#10;"))
        .replace(u'\r', QStringLiteral("&#13;"));
}

void setAttribute(QString& text, const QString& name, const QString& value)
{
    const QList<ValueSpan> spans = attributeValues(text, name);
    const QString escaped = escapedForAttribute(value);
    // From the end, so that earlier spans keep their places.
    for (auto span = spans.crbegin(); span != spans.crend(); ++span)
        text.replace(span->begin, span->end - span->begin, escaped);
}

} // namespace

QString ReadSessionText(const Files& files, const QString& path)
{
    const QByteArray bytes = files.readAll(path);
    if (bytes.size() < 3)
        throw Error(QStringLiteral("The session file %1 is too short").arg(path));
    // The first two bytes are the mark, whatever they hold; a lone last byte
    // is not a code unit.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

void WriteSessionText(Files& files, const QString& path, const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF').append('\xFE');
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    files.replaceContents(path, bytes);
}

QString GetAttributeValue(const QString& text, const QString& name)
{
    const QString opening = name + QStringLiteral("=\"");
    const qsizetype found = text.indexOf(opening);
    if (found < 0)
        return {};
    const qsizetype begin = found + opening.size();
    const qsizetype end = text.indexOf(u'"', begin);
    if (end < 0)
        return {};
    return text.mid(begin, end - begin);
}

void PatchSessionFile(Files& files, const QString& path, const QString& inputSource, const QString& localFileName)
{
    QString text = ReadSessionText(files, path);
    setAttribute(text, QStringLiteral("InputSource"), inputSource);
    setAttribute(text, QStringLiteral("LocalFileName"), localFileName);
    WriteSessionText(files, path, text);
}

bool UsesMp3Audio(const QString& sessionText)
{
    return sessionText.contains(QStringLiteral("waveformatex wFormatTag=\"85\""), Qt::CaseInsensitive);
}

} // namespace tapemill
