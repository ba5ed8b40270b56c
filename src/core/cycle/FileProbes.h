#pragma once

#include "FileIdentity.h"
#include "Files.h"
#include "Platform.h"

#include <QString>
#include <optional>

namespace tapemill {

// An empty output file (at a Linux path) marks a movie file whose conversion
// failed, so that it is not tried again; it is no more readable than that
// recording. It is only ever made where nothing is. Gives the reason when it
// could not be made.
std::optional<QString> CreateDummyWMVFile(Files& files, const QString& nativePath, const FileIdentity& recording);

// The file is a regular file and opens without restricting other processes.
bool IsFileFree(const Files& files, const QString& path);

// Deletes the file at a Linux path only while it is still the file of that
// identity and no writer can hold it, and insists while the deletion fails,
// letting window messages run between attempts. Gives up when the stop flag
// is set or after kDeleteBoundSeconds; a file that was replaced or changed is
// left alone, and one that a writer may still hold is kept (Held), with the
// reason in problem.
constexpr int kDeleteBoundSeconds = 30;
struct Removal {
    RemoveOutcome outcome = RemoveOutcome::Failed;
    QString problem;
};
Removal DeleteFileUntilGone(Platform& platform, const QString& nativePath, const FileIdentity& identity,
                            const bool& bStopped);

} // namespace tapemill
