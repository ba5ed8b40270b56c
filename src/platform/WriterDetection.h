#pragma once

#include <QString>

namespace tapemill {

// What a look at a file in the target folder tells about writers.
enum class WriterCheck {
    NoWriter,      // nobody writes it (or it has vanished)
    Writer,        // another process writes it, or did so within the quiet period
    NotARecording, // not a regular file, or it cannot be opened for another reason
};

struct WriterVerdict {
    WriterCheck check = WriterCheck::NoWriter;
    QString reason; // why a file is not a recording
};

// Tells whether another process is still writing a file. Leases where the
// kernel grants them, else a watch on the folder with a quiet period, else
// size and time over that period; a verdict is kept until the file changes.
class WriterDetection {
public:
    static constexpr int kDefaultQuietSeconds = 30;

    virtual ~WriterDetection() = default;
    virtual void setQuietSeconds(int seconds) = 0;
    // One sentence on how writers are detected in the folder, for the log.
    virtual QString describe(const QString& nativeFolder) = 0;
    // Takes in what happened in the folder since the last look; probes
    // answer from then on. Once per look at the folder, not per file.
    virtual void refresh(const QString& nativeFolder) = 0;
    virtual WriterVerdict probe(const QString& nativeFolder, const QString& name) = 0;
};

} // namespace tapemill
