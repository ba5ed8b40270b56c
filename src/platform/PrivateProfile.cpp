/*
 * Reads and writes INI values through Files. Each call reads the whole file, and a write replaces
 * the file whole.
 */
#include "PrivateProfile.h"

#include "Error.h"
#include "IniText.h"

namespace tapemill {

namespace {

// Cuts UTF-8 text to at most maxBytes without splitting a character.
QString cutToBytes(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return text;
    qsizetype length = std::max(maxBytes, 0);
    // bytes[length] exists because maxBytes is below the size. Stepping back over continuation
    // bytes drops the character that would be split: "aé" is 61 C3 A9, so with maxBytes 2 the byte
    // at index 2 is A9, length becomes 1 and "a" is kept.
    while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    return QString::fromUtf8(bytes.left(length));
}

} // namespace

PrivateProfile::PrivateProfile(Files& files) : m_files(files)
{
}

std::optional<QByteArray> PrivateProfile::readText(const QString& filePath) const
{
    // A missing file reads as empty text, so getString gives the default and writeString creates
    // the file. Only a read failure gives nullopt.
    if (!m_files.entryExists(filePath))
        return QByteArray();
    try {
        QByteArray text = m_files.readAll(filePath);
        // Editors that save "UTF-8 with BOM" put the mark before the section.
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        return text;
    } catch (const Error&) {
        return std::nullopt;
    }
}

QString PrivateProfile::getString(const QString& section, const QString& key, const QString& defaultValue,
                                  const QString& filePath, int bufferSize) const
{
    const auto text = readText(filePath);
    std::optional<QByteArray> value;
    if (text)
        value = ini::lookup(*text, section.toUtf8(), key.toUtf8());
    // A bufferSize of 1 or less gives an empty string.
    return cutToBytes(value ? QString::fromUtf8(*value) : defaultValue, bufferSize - 1);
}

bool PrivateProfile::writeString(const QString& section, const QString& key, const QString& value,
                                 const QString& filePath)
{
    const auto text = readText(filePath);
    if (!text)
        return false;
    try {
        m_files.replaceContents(filePath, ini::withValue(*text, section.toUtf8(), key.toUtf8(), value.toUtf8()));
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool PrivateProfile::hasSection(const QString& section, const QString& filePath) const
{
    const auto text = readText(filePath);
    return text && ini::hasSection(*text, section.toUtf8());
}

} // namespace tapemill
