#pragma once

#include "Clock.h"
#include "FolderWatch.h"
#include "WriterDetection.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <sys/types.h>
#include <variant>

namespace tapemill {

// Writer detection on Linux, as a ladder chosen per file:
// 1. a read lease (ReadLease), which the kernel refuses while a writer holds
//    the file open and breaks when one opens it (needs the file's owner or
//    CAP_LEASE);
// 2. without a lease, an inotify watch on the folder (FolderWatch): a file
//    the watch saw written is written until its writer closes it (a process
//    that ends closes its files), however long it pauses; a file with no
//    event since the watch began counts as written while it changed within
//    the quiet period;
// 3. on network file systems (inotify sees no remote writes) and without a
//    watch, size and modification time over the quiet period.
// With the watch, a verdict is kept per file until an event touches it, so
// converted files cost no system call per look. After a close, a file counts
// as written for the settle time more.
class LinuxWriterDetection : public WriterDetection {
public:
    // Without leases every file takes the watch's path, as for a process
    // that may not take them.
    explicit LinuxWriterDetection(const Clock& clock, bool useLeases = true);
    ~LinuxWriterDetection() override = default;
    LinuxWriterDetection(const LinuxWriterDetection&) = delete;
    LinuxWriterDetection& operator=(const LinuxWriterDetection&) = delete;

    void setQuietSeconds(int seconds) override;
    QString describe(const QString& nativeFolder) override;
    void refresh(const QString& nativeFolder) override;
    WriterVerdict probe(const QString& nativeFolder, const QString& name) override;
    RemoveOutcome removeUnwritten(const QString& nativeFolder, const QString& name, const FileIdentity& identity,
                                  Files& files, QString* problem) override;

private:
    // What the watch saw of a name. Events are numbered in the order they
    // came, so that a verdict can tell whether one came after it.
    struct WatchRecord {
        quint64 lastEvent = 0;
        QDateTime lastChange;    // the last write seen, or the creation
        bool changeSeen = false; // written (or closed after writing)
        bool closedAfterChange = false;
    };
    // The lease's verdict: no writer, kept until an event after it.
    struct LeaseRecord {
        bool keptNoWriter = false;
        quint64 takenAfterEvent = 0;
    };
    // Where no lease can be had but the watch runs: the watch's record decides.
    struct WatchedRecord {};
    // Without lease and watch: size and time at the last look.
    struct PollRecord {
        qint64 size = -1;
        qint64 modifiedNs = -1;
    };
    // The file a name held at its last probe, and how its writers are seen.
    struct ProbeRecord {
        dev_t device = 0;
        ino_t inode = 0;
        QDateTime lastChange; // from its modification time at first sight, or a poll's
        std::variant<std::monostate, LeaseRecord, WatchedRecord, PollRecord> way;
    };

    void watchFolder(const QString& nativeFolder);
    void forgetFolder();
    void drainEvents();
    void onEvent(quint32 mask, const QString& name);
    WriterVerdict fullProbe(const QString& nativeFolder, const QString& name);
    std::optional<bool> leaseSaysWriter(int fd, const QString& name, ino_t inode);
    WriterCheck quietVerdict(const QString& name) const;
    QDateTime lastChangeOf(const QString& name) const;
    bool settling(const QString& name) const;
    QString whyMaybeWritten(const QString& name, qint64 modifiedNs) const;
    QDateTime firstChangeOf(qint64 modifiedNs) const;

    const Clock& m_clock;
    const bool m_useLeases;
    int m_quietSeconds = kDefaultQuietSeconds;

    QString m_folder; // the folder the records belong to
    bool m_network = false;
    FolderWatch m_watch;
    QString m_watchProblem;               // why there is no watch
    quint64 m_events = 0;                 // events taken in so far
    QHash<QString, WatchRecord> m_seen;   // by name in m_folder
    QHash<QString, ProbeRecord> m_probed; // by name in m_folder
};

} // namespace tapemill
