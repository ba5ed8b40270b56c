#pragma once

#include <QString>

namespace tapemill {

// The Linux folder that holds the program's settings and session files: the
// folder named by TAPEMILL_HOME when set, else the executable's folder.
QString programFolderNative();

} // namespace tapemill
