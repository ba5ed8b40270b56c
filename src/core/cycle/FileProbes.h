#pragma once

#include "FileIdentity.h"
#include "Files.h"
#include "Platform.h"

#include <QString>

namespace tapemill {

// An empty output file (at a Linux path) marks a movie file whose conversion
// failed, so that it is not tried again; it is no more readable than that
// recording. It is only ever made where nothing is: false when it could not
// be made, with the reason in problem.
bool CreateDummyWMVFile(Files& files, const QString& nativePath, const FileIdentity& recording,
                        QString* problem = nullptr);

// The file is a regular file and opens without restricting other processes.
bool IsFileFree(const Files& files, const QString& path);

// Deletes the file at a Linux path only while it is still the file of that
// identity and no writer can hold it, and insists while the deletion fails,
// letting window messages run between attempts. Gives up when the stop flag
// is set or after kDeleteBoundSeconds; a file that was replaced or changed is
// left alone, and one that a writer may still hold is kept (Held).
constexpr int kDeleteBoundSeconds = 30;
RemoveOutcome DeleteFileUntilGone(Platform& platform, const QString& nativePath, const FileIdentity& identity,
                                  const bool& bStopped, QString* problem = nullptr);

} // namespace tapemill
