#pragma once

#include "FileIdentity.h"

#include <QString>
#include <QStringList>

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
// size and time over that period. Where the watch runs, a verdict is kept
// until an event touches the file, so that looking over a quiet folder asks
// the file system nothing.
class Files;

class WriterDetection {
public:
    static constexpr int kDefaultQuietSeconds = 30;
    // After its writer closes it, a file counts as written a little longer,
    // for recorders that open, append and close their file chunk by chunk.
    static constexpr int kSettleSeconds = 5;
    // A file that changed under no watch is taken to have no writer once it
    // has not changed for this long: only then may it be deleted.
    static constexpr int kLongQuietSeconds = 3600;

    virtual ~WriterDetection() = default;
    virtual void setQuietSeconds(int seconds) = 0;
    // One sentence on how writers are detected in the folder, for the log.
    virtual QString describe(const QString& nativeFolder) = 0;
    // Takes in what happened in the folder since the last look; looks and
    // probes answer from then on. Once per look at the folder, not per file.
    virtual void refresh(const QString& nativeFolder) = 0;

    // A look over the folder's movie files (names, in the listing's order)
    // asks look() for the verdicts of these names only: those whose verdict
    // may differ from the one the last look gave. On a watched folder, that
    // is every name the first time and after events were lost, else only the
    // names an event touched since, the ones a writer held and the ones
    // whose verdict waits on the clock; without a watch, every name.
    virtual QStringList namesToLookAt(const QString& nativeFolder, const QStringList& names) = 0;
    // The verdict of a look: kept while no event touched the file since it
    // was probed, and then decided from the clock where it depends on time
    // (the settle time, the quiet period). Without a watch, from at most one
    // look at the file's size and times per tick, never an open.
    virtual WriterVerdict look(const QString& nativeFolder, const QString& name) = 0;
    // A probe afresh, for a step that acts on the file (starting its
    // conversion): the file system is asked again.
    virtual WriterVerdict probe(const QString& nativeFolder, const QString& name) = 0;

    // Deletes the file through files.removeIfSame, but only while no writer
    // can hold it: under a read lease where the kernel grants one, else once
    // the watch saw its writer close it and the settle time passed, else once
    // it has not changed for kLongQuietSeconds. Held, with the reason, while
    // that cannot be shown; the file is then kept. A file whose size or
    // times moved since it was probed for its conversion is left alone
    // (Changed).
    virtual RemoveOutcome removeUnwritten(const QString& nativeFolder, const QString& name,
                                          const FileIdentity& identity, Files& files, QString* problem) = 0;
};

} // namespace tapemill
