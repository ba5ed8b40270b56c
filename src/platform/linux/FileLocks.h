#pragma once

#include <QString>

namespace tapemill {

// Whether some open file of any process holds an flock on the file at that
// path (not followed if it is a link), as the kernel lists in /proc/locks.
// Looking takes no lock: a program that starts meanwhile finds the file free.
bool isFlocked(const QString& nativePath);

} // namespace tapemill
