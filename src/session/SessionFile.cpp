/*
 * Reads and writes session files as little-endian UTF-16 text behind a two-byte mark, finds an
 * attribute's value at the first name=" match, and patches two attributes by reading, replacing
 * and writing back the whole file.
 */
#include "SessionFile.h"

#include "platform/Error.h"

#include <cstring>

namespace tapemill {

namespace {

QString attributeText(const QString& name, const QString& value)
{
    return name + QStringLiteral("=\"") + value + u'"';
}

void replaceAttribute(QString& text, const QString& name, const QString& newValue)
{
    const QString oldValue = GetAttributeValue(text, name);
    // A missing or empty old value leaves the text as it is; otherwise every occurrence of that
    // exact name="value" pair is replaced.
    if (!oldValue.isEmpty())
        text.replace(attributeText(name, oldValue), attributeText(name, newValue));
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
    // A 7-byte file gives (7 - 2) / 2 = 2 code units; a 3-byte file gives an empty text.
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
        // Low byte first: the bytes 0x41, 0x00 become U+0041.
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

void WriteSessionText(Files& files, const QString& path, const QString& text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    // FF FE marks little-endian UTF-16, the byte order the loop below writes and ReadSessionText
    // reads.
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
    // The value ends at the next quote, so it can never hold one itself.
    const qsizetype end = text.indexOf(u'"', begin);
    if (end < 0)
        return {};
    return text.mid(begin, end - begin);
}

void PatchSessionFile(Files& files, const QString& path, const QString& inputSource, const QString& localFileName)
{
    QString text = ReadSessionText(files, path);
    replaceAttribute(text, QStringLiteral("InputSource"), inputSource);
    replaceAttribute(text, QStringLiteral("LocalFileName"), localFileName);
    WriteSessionText(files, path, text);
}

bool UsesMp3Audio(const QString& sessionText)
{
    // A plain case-insensitive text search: other spacing or quoting around the attribute does not
    // match.
    return sessionText.contains(QStringLiteral("waveformatex wFormatTag=\"85\""), Qt::CaseInsensitive);
}

} // namespace tapemill
