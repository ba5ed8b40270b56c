#pragma once

#include "Clock.h"
#include "FolderEvents.h"
#include "WriterDetection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <optional>
#include <sys/stat.h>
#include <variant>

namespace tapemill {

// Writer detection on Linux, as a ladder chosen per file:
// 1. a read lease (ReadLease), which the kernel refuses while a writer holds
//    the file open and breaks when one opens it (needs the file's owner or
//    CAP_LEASE);
// 2. without a lease, an inotify watch on the folder (FolderEvents): a file
//    the watch saw written is written until its writer closes it (a process
//    that ends closes its files), however long it pauses, and so is a file
//    that another process opened and has not closed; a file with no event
//    since the watch began counts as written while it changed within the
//    quiet period;
// 3. on network file systems (inotify sees no remote writes) and without a
//    watch, size and modification time over the quiet period.
// After a close, a file counts as written for the settle time more.
//
// With the watch, each verdict is kept until an event touches its file, and
// one that depends on time is decided again from the clock: a look over a
// quiet folder makes no system call for any of its files. A lost event or a
// lost watch means one look at every file afresh.
class LinuxWriterDetection : public WriterDetection {
public:
    // Without leases every file takes the watch's path, as for a process
    // that may not take them; without the watch, every folder is polled, as
    // where no watch can be had.
    explicit LinuxWriterDetection(const Clock& clock, bool useLeases = true, bool useWatch = true);
    LinuxWriterDetection(const LinuxWriterDetection&) = delete;
    LinuxWriterDetection& operator=(const LinuxWriterDetection&) = delete;

    void setQuietSeconds(int seconds) override;
    QString describe(const QString& nativeFolder) override;
    void refresh(const QString& nativeFolder) override;
    QStringList namesToLookAt(const QString& nativeFolder, const QStringList& names) override;
    WriterVerdict look(const QString& nativeFolder, const QString& name) override;
    WriterVerdict probe(const QString& nativeFolder, const QString& name) override;
    RemoveOutcome removeUnwritten(const QString& nativeFolder, const QString& name, const FileIdentity& identity,
                                  Files& files, QString* problem) override;

    // The system calls made on single files so far, for tests and benchmarks.
    struct FileCalls {
        quint64 stats = 0;
        quint64 opens = 0;
    };
    const FileCalls& fileCalls() const { return m_fileCalls; }

private:
    // A lease's answer: granted (no writer), or refused to a writer.
    struct LeaseRecord {
        bool writerHolds = false;
    };
    // No lease to be had, the watch's record decides.
    struct WatchedRecord {};
    // Neither lease nor watch: size and time at the last look.
    struct PollRecord {
        QDateTime statAt;
    };
    // The file a name held when it was last probed, and how its writers are
    // seen.
    struct ProbeRecord {
        dev_t device = 0;
        ino_t inode = 0;
        // Named only here and not through a link: the watch sees its writers.
        bool watchable = false;
        // Size and times as first found since they last moved.
        qint64 size = -1;
        qint64 modifiedNs = -1;
        qint64 changedNs = -1;
        // Its modification time at first sight, then when a probe found it
        // changed without an event telling of it.
        QDateTime lastChange;
        quint64 probedAfterEvent = 0;
        QString notARecording; // why, when it is none
        std::variant<std::monostate, LeaseRecord, WatchedRecord, PollRecord> way;
    };
    // Why the deletion of a file of that identity waits, and until when;
    // without a time, until a close. An event that could end the wait
    // earlier (a write, a close after writing, an open) ends it too.
    struct Hold {
        explicit Hold(const QString& why, const QDateTime& end = {}) : reason(why), until(end) {}
        QString reason;
        QDateTime until;
        FileIdentity identity;
        quint64 afterEvent = 0;
    };
    enum class Examine { Look, Afresh };

    void watchFolder(const QString& nativeFolder);
    void forgetFolder();
    void forgetFiles();
    void drainEvents();
    void onTouch(const QString& name, bool replaced);
    WriterVerdict keep(const QString& name, const WriterVerdict& verdict);
    std::optional<WriterVerdict> keptVerdict(const QString& name, const ProbeRecord& record) const;
    WriterVerdict examine(const QString& nativeFolder, const QString& name, Examine how);
    WriterVerdict examineOpen(const QString& nativePath, const QString& name, Examine how);
    WriterVerdict verdictOf(const QString& name, const ProbeRecord& record) const;
    WriterCheck watchedCheck(const QString& name, const ProbeRecord& record) const;
    QDateTime lastChangeOf(const QString& name) const;
    bool settling(const QString& name) const;
    QString whyChangedSince(const QString& name, const FileIdentity& identity, const struct stat& st) const;
    std::optional<Hold> whyMaybeWritten(const QString& name, const struct stat& st, bool watchable) const;
    bool holds(const QString& name, const Hold& hold, const FileIdentity& identity) const;
    bool knownWithoutLease(const QString& name) const;
    QDateTime firstChangeOf(qint64 modifiedNs) const;

    const Clock& m_clock;
    const bool m_useLeases;
    const bool m_useWatch;
    int m_quietSeconds = kDefaultQuietSeconds;
    FileCalls m_fileCalls;

    QString m_folder; // the folder the records belong to
    bool m_network = false;
    FolderEvents m_events;
    QString m_watchProblem;               // why there is no watch
    QHash<QString, ProbeRecord> m_probed; // by name in m_folder
    QHash<QString, Hold> m_holds;         // by name in m_folder
    // The names of the last look over all, with their places, and those a
    // look must take again.
    QStringList m_lookedOver;
    QHash<QString, qsizetype> m_places;
    QSet<QString> m_unsettled;
};

} // namespace tapemill
