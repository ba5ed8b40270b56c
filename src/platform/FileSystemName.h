#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tapemill {

// Linux names a file with bytes, any but '/' and NUL; the program works on
// strings, and hands the same strings to the session file and the Windows
// form of a path. So that every file a recorder can make is found again,
// a name is read into a string byte for byte: UTF-8 as text, and each byte
// that a string or the Windows form could not carry as it is (a byte that
// is not UTF-8, a control character, a backslash) as the character
// kEscapeBase + that byte, from a private-use range. A name that holds
// characters of that range itself has their bytes taken one by one, so
// that every string read gives back exactly the bytes it was read from.
inline constexpr char16_t kEscapeBase = 0xF000;

QString fromFileSystem(QByteArrayView bytes);
QByteArray toFileSystem(QStringView path);

// The byte a character stands for, when it is one of the escapes.
inline bool isEscapedByte(char16_t c)
{
    return c >= kEscapeBase && c <= kEscapeBase + 0xFF;
}

} // namespace tapemill
