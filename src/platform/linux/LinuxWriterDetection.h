#pragma once

#include "Clock.h"
#include "WriterDetection.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <sys/types.h>

namespace tapemill {

// Writer detection on Linux, as a ladder chosen per file:
// 1. a read lease, which the kernel refuses while a writer holds the file
//    open and breaks when one opens it (needs the file's owner or CAP_LEASE);
// 2. without a lease, an inotify watch on the folder: a file the watch saw
//    written is written until its writer closes it (a process that ends
//    closes its files), however long it pauses; a file with no event since
//    the watch began counts as written while it changed within the quiet
//    period;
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
    ~LinuxWriterDetection() override;
    LinuxWriterDetection(const LinuxWriterDetection&) = delete;
    LinuxWriterDetection& operator=(const LinuxWriterDetection&) = delete;

    void setQuietSeconds(int seconds) override;
    QString describe(const QString& nativeFolder) override;
    void refresh(const QString& nativeFolder) override;
    WriterVerdict probe(const QString& nativeFolder, const QString& name) override;
    RemoveOutcome removeUnwritten(const QString& nativeFolder, const QString& name, const FileIdentity& identity,
                                  Files& files, QString* problem) override;

private:
    enum class Method { Unknown, Lease, Watch, Poll };
    struct Record {
        dev_t device = 0;
        ino_t inode = 0;
        Method method = Method::Unknown;
        bool leaseVerdictKept = false; // no writer at the last lease, no event since
        QDateTime lastChange;
        bool changeSeen = false; // the watch saw it written (or closed after writing)
        bool closedAfterChange = false;
        qint64 size = -1;
        qint64 modifiedNs = -1;
    };

    void watchFolder(const QString& nativeFolder);
    void closeWatch();
    void drainEvents();
    void onEvent(quint32 mask, const QString& name);
    WriterVerdict fullProbe(const QString& nativeFolder, const QString& name);
    std::optional<bool> leaseSaysWriter(int fd, const QString& name);
    WriterCheck quietVerdict(const Record& record) const;
    bool settling(const QString& name) const;
    QString whyMaybeWritten(const QString& name, qint64 modifiedNs) const;
    QDateTime firstChangeOf(qint64 modifiedNs) const;

    const Clock& m_clock;
    const bool m_useLeases;
    int m_quietSeconds = kDefaultQuietSeconds;

    QString m_folder;    // the folder the records belong to
    bool m_network = false;
    int m_inotify = -1;  // -1: no watch (network file system, no inotify, limit reached)
    QString m_watchProblem;
    QHash<QString, Record> m_records; // by name in m_folder
};

// Whether this process may take leases on files of other users.
bool hasLeaseCapability();

// Whether a folder lies on a network file system, where local watches and
// leases do not see the writers of other machines.
bool isNetworkFolder(const QString& nativeFolder);

} // namespace tapemill
