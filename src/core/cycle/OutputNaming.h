#pragma once

#include <QString>

namespace tapemill {

// The extension choice under which the movie files are WMV files themselves.
constexpr int kWmvExtensionChoice = 4;

// The output of a movie file: base.wmv beside it, or base_PPC.wmv when the
// movie files are WMV files themselves (extension choice 4). A bare name
// gives a bare name, a full path a full path. A name without a dot is
// returned unchanged.
QString GetWMVFileName(const QString& sPath, int nExtIndex);

// A bare drive such as "D:" is shown as its root "D:\".
QString FixDriveRoot(const QString& path);

// True for names the polling cycle never takes as sources: outputs of WMV files.
bool IsOutputOfWmvSource(const QString& name);

} // namespace tapemill
