#pragma once

#include "Files.h"

#include <QString>

// Encoder session files as text: UTF-16LE behind a two-byte mark. The text is
// kept as it is; only the values of the attributes that an XML reader would
// see are changed.
namespace tapemill {

// The file's text without its first two bytes; throws when the file cannot
// be read or holds fewer than 3 bytes.
QString ReadSessionText(const Files& files, const QString& path);

// Writes FF FE and the text. The old file stays whole until the new one is
// complete; a read-only file is refused. Throws on failure.
void WriteSessionText(Files& files, const QString& path, const QString& text);

// The value of the first name="value" in the text (case-sensitive), or ""
// when it is missing or has no closing quote.
QString GetAttributeValue(const QString& text, const QString& name);

// Points the session file's InputSource and LocalFileName attributes (on
// elements, not in comments or other values) at the given paths, escaped as
// XML needs. The rest of the file stays as it was. Throws when the file
// cannot be read or written.
void PatchSessionFile(Files& files, const QString& path, const QString& inputSource, const QString& localFileName);

// The session's audio is MPEG Layer-3 (wave format tag 85).
bool UsesMp3Audio(const QString& sessionText);

} // namespace tapemill
