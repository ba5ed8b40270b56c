#pragma once

#include "FileRegistry.h"
#include "LinuxWriterDetection.h"
#include "NullLog.h"
#include "NullServices.h"
#include "Platform.h"
#include "PosixFiles.h"

namespace tapemill {

// The real files, registry and writer detection on the drives a caller maps,
// with every service that shows, starts or suspends something doing nothing
// and the log keeping nothing: the benchmarks and the screenshots run parts
// of the program on it.
class FolderPlatform {
public:
    // programFolder is the program's folder as a Windows path on those drives.
    FolderPlatform(DriveMap& drives, Clock& clock, EventPump& events, const QString& programFolder);

    Platform platform();

    PosixFiles files;
    FileRegistry registry;
    LinuxWriterDetection writers;
    NullServices inert;
    NullLog log;

private:
    DriveMap& m_drives;
    Clock& m_clock;
    EventPump& m_events;
    QString m_programFolder;
};

} // namespace tapemill
