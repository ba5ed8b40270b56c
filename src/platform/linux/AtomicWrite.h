#pragma once

#include <QByteArray>
#include <QString>

namespace tapemill {

// Writes bytes to a Linux path through a part file beside it (PartFile),
// flushed to disk and put in the place of the old file (the same file, never
// one that took its name meanwhile). A crash at any moment leaves
// either the old or the new contents. An existing file without write
// permission is refused, as Windows refuses to replace a read-only file.
// Throws tapemill::Error on failure; the temporary file is then removed.
void writeFileAtomically(const QString& nativePath, const QByteArray& bytes);

} // namespace tapemill
