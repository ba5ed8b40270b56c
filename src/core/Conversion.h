#pragma once

#include "FileIdentity.h"
#include "WinPath.h"

#include <QString>

namespace tapemill {

// One recording as the polling cycle hands it to the conversion job and the
// job to the transfers: the Windows paths of it and of its output, their
// exact Linux paths, and which file it was when it was chosen. Nothing is
// looked up again by name later.
struct Conversion {
    WinPath source; // sCurrentFile
    WinPath output; // sOutputFile
    QString nativeSource;
    QString nativeOutput;
    FileIdentity identity;
    // The output is this program's conversion of the source before it
    // changed, and is replaced.
    bool replacesOutput = false;
};

// How a conversion ended, for the polling cycle.
enum class ConversionEnd {
    Done,          // converted, cancelled or stopped: the cycle goes on
    Unconvertible, // failed, and not even the placeholder could be made
    SetUpFault,    // not tried: the set-up is at fault, not the recording
};

} // namespace tapemill
