#pragma once

#include "Files.h"

#include <QString>

namespace tapemill {

// Opens a Linux file for reading and asks the kernel for a read lease, which
// it refuses while any process holds the file open for writing. Where leases
// are not available (a file of another owner, a file system without them) it
// looks through /proc for a descriptor open for writing on the same file.
ProbeResult probeWithoutWriters(const QString& nativePath);

} // namespace tapemill
