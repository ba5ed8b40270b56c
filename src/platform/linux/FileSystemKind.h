#pragma once

#include <QString>

namespace tapemill {

// Whether a folder lies on a network file system (or a FUSE one, which may
// pass another machine's files): there a local watch sees no remote writes
// and a lease no remote writers.
bool isNetworkFolder(const QString& nativeFolder);

} // namespace tapemill
