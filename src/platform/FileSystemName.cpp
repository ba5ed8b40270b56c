/*
 * Maps file names, which are arbitrary bytes, to QString and back without loss. Well-formed UTF-8
 * becomes its characters, while control bytes, backslash and each byte outside a well-formed
 * sequence become the unit kEscapeBase plus that byte. Real characters in that escape range are
 * themselves escaped byte by byte, so toFileSystem can turn every escaped unit back into its
 * single byte.
 */
#include "FileSystemName.h"

namespace tapemill {

namespace {

// Bytes that stay out of strings as they are, even where they are UTF-8.
bool mustEscape(unsigned char byte)
{
    return byte < 0x20 || byte == '\\';
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at bytes[at], with its
// length; length 0 where none begins there (overlong forms and surrogates
// are not well-formed).
struct Decoded {
    char32_t codePoint = 0;
    int length = 0;
};

Decoded decodeAt(QByteArrayView bytes, qsizetype at)
{
    // Past the end it reads 0, which is no continuation byte, so a sequence cut off by the end is
    // rejected.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, and leads above F4 go beyond U+10FFFF,
    // so they fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second-byte range rejects overlong forms after E0 and F0, surrogates after
        // ED, and code points beyond U+10FFFF after F4.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    const unsigned char second = byte(at + 1);
    if (second < low || second > high)
        return {};
    // Keeps the lead's payload bits with mask 0x1F, 0x0F or 0x07 for lengths 2 to 4; for C3 A9,
    // 0x03 shifted left by 6 combined with 0x29 gives U+00E9.
    char32_t codePoint = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (!isContinuation(next))
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {codePoint, length};
}

void appendUtf8(QByteArray& bytes, char32_t codePoint)
{
    if (codePoint < 0x80) {
        bytes.append(char(codePoint));
    } else if (codePoint < 0x800) {
        bytes.append(char(0xC0 | (codePoint >> 6))).append(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        bytes.append(char(0xE0 | (codePoint >> 12)))
            .append(char(0x80 | ((codePoint >> 6) & 0x3F)))
            .append(char(0x80 | (codePoint & 0x3F)));
    } else {
        bytes.append(char(0xF0 | (codePoint >> 18)))
            .append(char(0x80 | ((codePoint >> 12) & 0x3F)))
            .append(char(0x80 | ((codePoint >> 6) & 0x3F)))
            .append(char(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

QString fromFileSystem(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text += mustEscape(byte) ? QChar(char16_t(kEscapeBase + byte)) : QChar(char16_t(byte));
            ++at;
            continue;
        }
        const Decoded decoded = decodeAt(bytes, at);
        const bool escapeRange = decoded.codePoint >= kEscapeBase && decoded.codePoint <= kEscapeBase + 0xFF;
        // Example: E2 82 at the end fails to decode, so E2 becomes an escaped unit and 82 is
        // escaped on the next round.
        if (decoded.length == 0 || escapeRange) {
            text += QChar(char16_t(kEscapeBase + byte));
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(decoded.codePoint)) {
            text += QChar(QChar::highSurrogate(decoded.codePoint));
            text += QChar(QChar::lowSurrogate(decoded.codePoint));
        } else {
            text += QChar(char16_t(decoded.codePoint)); // a byte-order mark too is a character here
        }
        at += decoded.length;
    }
    return text;
}

QByteArray toFileSystem(QStringView path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path[at].unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
        } else if (isEscapedByte(unit)) {
            // Restores the raw byte that fromFileSystem stored as kEscapeBase plus that byte.
            bytes.append(char(unit - kEscapeBase));
        } else if (QChar::isHighSurrogate(unit) && at + 1 < path.size() && QChar::isLowSurrogate(path[at + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[at + 1].unicode()));
            ++at;
        } else {
            // A lone surrogate has no UTF-8 form and is written as U+FFFD, so such a name does not
            // round-trip.
            appendUtf8(bytes, QChar::isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
        }
    }
    return bytes;
}

} // namespace tapemill
