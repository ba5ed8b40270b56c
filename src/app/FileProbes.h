#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Files.h"

#include <QString>

namespace tapemill {

// An empty output file marks a movie file whose conversion failed, so that it
// is not tried again. Failures are ignored.
void CreateDummyWMVFile(Files& files, const QString& sFilePath);

// The file opens without restricting other processes.
bool IsFileFree(const Files& files, const QString& path);

// No other process holds the file open for writing; a vanished file counts as
// not being written.
bool IsNotBeingWritten(const Files& files, const QString& path);

void TryDeleteFile(Files& files, const QString& path);

// Deletes the file and insists until it is gone, letting window messages run
// between attempts. Gives up when the stop flag is set or the file still
// exists after kDeleteBoundSeconds; returns whether the file is gone.
constexpr int kDeleteBoundSeconds = 30;
bool DeleteFileUntilGone(Files& files, EventPump& events, const Clock& clock, const QString& path,
                         const bool& bStopped);

} // namespace tapemill
