#pragma once

#include <QByteArray>
#include <optional>

// The private-profile (INI) text format with the semantics of Windows:
// section and key names are compared without regard to case, the first
// match counts, values are trimmed of surrounding blanks, and a value is
// replaced in place with every other line of the file kept byte for byte.
namespace tapemill::ini {

std::optional<QByteArray> lookup(const QByteArray& text, const QByteArray& section, const QByteArray& key);

bool hasSection(const QByteArray& text, const QByteArray& section);

// The text with the key set to the value, creating the section and the key
// where they are missing. Line breaks in the value become blanks, so a value
// can never add lines of its own.
QByteArray withValue(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value);

} // namespace tapemill::ini
