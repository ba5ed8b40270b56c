#pragma once

#include <QHash>
#include <utility>

namespace tapemill {

// A file by device and inode.
using FileKey = std::pair<quint64, quint64>;

// How many of this process's open files (descriptors, handles that are only
// paths left out) are on each file: opens that the folder watch counts as
// this program's own.
QHash<FileKey, int> ownOpenFiles();

} // namespace tapemill
