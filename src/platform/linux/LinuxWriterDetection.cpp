#include "LinuxWriterDetection.h"

#include "FileSystemName.h"
#include "Files.h"
#include "FolderAccess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tapemill {

namespace {

constexpr int kCapLease = 28; // CAP_LEASE in the capability sets of /proc/self/status

constexpr quint32 kWatchedEvents = IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE
    | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// A writer opening a leased file makes the kernel signal the lease holder;
// the default action of that signal would end the program.
void ignoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGIO, SIG_IGN); });
}

qint64 modifiedNsOf(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool hasLeaseCapability()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const quint64 effective = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (effective >> kCapLease) & 1;
        }
    }
    return false;
}

bool isNetworkFolder(const QString& nativeFolder)
{
    struct statfs fs {};
    if (::statfs(toFileSystem(nativeFolder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2 and SMB3
    case 0x65735546: // FUSE (sshfs and the like)
    case 0x00C36400: // Ceph
    case V9FS_MAGIC:
    case AFS_SUPER_MAGIC:
    case CODA_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

LinuxWriterDetection::LinuxWriterDetection(const Clock& clock, bool useLeases)
    : m_clock(clock), m_useLeases(useLeases)
{
    ignoreLeaseBreakSignal();
}

LinuxWriterDetection::~LinuxWriterDetection()
{
    closeWatch();
}

void LinuxWriterDetection::setQuietSeconds(int seconds)
{
    m_quietSeconds = std::max(seconds, 0);
}

QString LinuxWriterDetection::describe(const QString& nativeFolder)
{
    watchFolder(nativeFolder);
    const QString quiet = QStringLiteral("once unchanged for %1 s").arg(m_quietSeconds);
    if (m_network)
        return QStringLiteral("%1 is on a network file system: a recording counts as finished %2 (size and time).")
            .arg(nativeFolder, quiet);
    const QString withoutLease = m_inotify >= 0
        ? QStringLiteral("counts as finished when its writer closes it or %1 (folder watch)").arg(quiet)
        : QStringLiteral("counts as finished %1 (size and time; no folder watch: %2)").arg(quiet, m_watchProblem);
    if (!m_useLeases)
        return QStringLiteral("Writers in %1: a recording %2.").arg(nativeFolder, withoutLease);
    if (hasLeaseCapability())
        return QStringLiteral("Writers in %1 are seen through kernel read leases (CAP_LEASE); where a file system "
                              "refuses them, a recording %2.")
            .arg(nativeFolder, withoutLease);
    return QStringLiteral("Writers in %1 are seen through kernel read leases on files of this user; a recording of "
                          "another user %2.")
        .arg(nativeFolder, withoutLease);
}

void LinuxWriterDetection::watchFolder(const QString& nativeFolder)
{
    if (nativeFolder == m_folder && (m_inotify >= 0 || !m_watchProblem.isEmpty() || m_network))
        return;
    closeWatch();
    m_folder = nativeFolder;
    m_records.clear();
    m_network = isNetworkFolder(nativeFolder);
    if (m_network) {
        m_watchProblem = QStringLiteral("network file system");
        return;
    }
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        m_watchProblem = errorText(errno);
        return;
    }
    if (::inotify_add_watch(m_inotify, toFileSystem(nativeFolder).constData(), kWatchedEvents | IN_ONLYDIR) < 0) {
        m_watchProblem = errno == ENOSPC ? QStringLiteral("the limit of inotify watches is reached") : errorText(errno);
        ::close(m_inotify);
        m_inotify = -1;
        return;
    }
    m_watchProblem.clear();
}

void LinuxWriterDetection::closeWatch()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
    m_inotify = -1;
    m_folder.clear();
    m_watchProblem.clear();
    m_records.clear();
}

void LinuxWriterDetection::drainEvents()
{
    alignas(struct inotify_event) char buffer[16384];
    while (m_inotify >= 0) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            onEvent(event->mask, event->len ? fromFileSystem(event->name) : QString());
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
}

void LinuxWriterDetection::onEvent(quint32 mask, const QString& name)
{
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost: every file is looked at afresh.
        m_records.clear();
        return;
    }
    if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        const QString folder = m_folder;
        closeWatch();
        m_folder = folder; // watched again at the next look
        return;
    }
    if (name.isEmpty())
        return;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        m_records.remove(name);
        return;
    }
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        Record fresh;
        fresh.lastChange = m_clock.now();
        m_records.insert(name, fresh);
        return;
    }
    const auto found = m_records.find(name);
    if (found == m_records.end())
        return;
    Record& record = *found;
    record.leaseVerdictKept = false;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
        record.lastChange = m_clock.now();
        record.changeSeen = true;
        record.closedAfterChange = (mask & IN_CLOSE_WRITE) != 0;
    }
}

void LinuxWriterDetection::refresh(const QString& nativeFolder)
{
    watchFolder(nativeFolder);
    drainEvents();
}

WriterVerdict LinuxWriterDetection::probe(const QString& nativeFolder, const QString& name)
{
    watchFolder(nativeFolder);
    const auto found = m_records.find(name);
    if (m_inotify >= 0 && found != m_records.end()) {
        // Nothing has touched the file since it was last looked at.
        if (found->method == Method::Lease && found->leaseVerdictKept)
            return {settling(name) ? WriterCheck::Writer : WriterCheck::NoWriter, {}};
        if (found->method == Method::Watch)
            return {quietVerdict(*found), {}};
    }
    return fullProbe(nativeFolder, name);
}

WriterVerdict LinuxWriterDetection::fullProbe(const QString& nativeFolder, const QString& name)
{
    // The name itself, in the folder as opened (FolderAccess.h): a link is no recording.
    const auto entry = locate(nativeFolder + u'/' + name);
    struct stat st {};
    if (!entry || ::fstatat(entry->folder.get(), entry->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return {WriterCheck::NoWriter, {}};
        return {WriterCheck::NotARecording, errorText(errno)};
    }
    if (!S_ISREG(st.st_mode))
        return {WriterCheck::NotARecording, QStringLiteral("not a regular file")};
    Record& record = m_records[name];
    if (record.device != st.st_dev || record.inode != st.st_ino) {
        // A record that the watch's events made before this first look
        // keeps what they saw: a write without a close since is a writer.
        Record fresh;
        if (record.inode == 0) {
            fresh.lastChange = record.lastChange;
            fresh.changeSeen = record.changeSeen;
            fresh.closedAfterChange = record.closedAfterChange;
        }
        if (!fresh.lastChange.isValid())
            fresh.lastChange = firstChangeOf(modifiedNsOf(st));
        fresh.device = st.st_dev;
        fresh.inode = st.st_ino;
        record = fresh;
    }

    if (record.method == Method::Unknown || record.method == Method::Lease) {
        // Non-blocking: whatever the name holds by now, the open must not hang.
        const int fd = openEntry(entry->folder.get(), entry->name, O_RDONLY | O_NONBLOCK | O_NOCTTY).release();
        if (fd < 0) {
            if (errno == ENOENT)
                return {WriterCheck::NoWriter, {}};
            return {WriterCheck::NotARecording, errorText(errno)};
        }
        // A lease on a network file system sees only this machine's writers.
        const std::optional<bool> writer = m_network ? std::nullopt : leaseSaysWriter(fd, name);
        ::close(fd);
        if (writer)
            return {*writer || settling(name) ? WriterCheck::Writer : WriterCheck::NoWriter, {}};
        record.method = m_inotify >= 0 ? Method::Watch : Method::Poll;
    }

    if (record.method == Method::Poll) {
        if (record.size != st.st_size || record.modifiedNs != modifiedNsOf(st)) {
            if (record.size >= 0)
                record.lastChange = m_clock.now();
            record.size = st.st_size;
            record.modifiedNs = modifiedNsOf(st);
        }
    }
    return {quietVerdict(record), {}};
}

// Takes a read lease on the open file. The kernel refuses it while any
// process holds the file open for writing, and breaks it when one opens it
// meanwhile. Nothing when leases cannot be had on this file.
std::optional<bool> LinuxWriterDetection::leaseSaysWriter(int fd, const QString& name)
{
    if (!m_useLeases)
        return std::nullopt;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        if (errno != EAGAIN && errno != EBUSY)
            return std::nullopt; // not the owner without CAP_LEASE, or no leases here
        Record& record = m_records[name];
        record.method = Method::Lease;
        record.leaseVerdictKept = false;
        return true;
    }
    const ino_t inode = m_records[name].inode;
    // The open above is in the watch's queue: take it out now, so that only
    // later opens (a writer's) drop the verdict kept below.
    drainEvents();
    const bool broken = ::fcntl(fd, F_GETLEASE) != F_RDLCK;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    const auto found = m_records.find(name);
    if (found != m_records.end() && found->inode == inode) {
        found->method = Method::Lease;
        found->leaseVerdictKept = !broken && m_inotify >= 0;
    }
    return broken;
}

WriterCheck LinuxWriterDetection::quietVerdict(const Record& record) const
{
    // A write the watch saw and no close since: the writer still holds the file.
    if (record.changeSeen && !record.closedAfterChange)
        return WriterCheck::Writer;
    if (!record.lastChange.isValid())
        return WriterCheck::NoWriter;
    const int quietSeconds = record.changeSeen ? kSettleSeconds : m_quietSeconds;
    return record.lastChange.msecsTo(m_clock.now()) < qint64(quietSeconds) * 1000 ? WriterCheck::Writer
                                                                                  : WriterCheck::NoWriter;
}

// The file changed within the settle time: its writer closed it only just
// now, or, at first sight, its modification time is that recent (a recorder
// that appends chunk by chunk may be between two of them).
bool LinuxWriterDetection::settling(const QString& name) const
{
    const auto found = m_records.constFind(name);
    return found != m_records.constEnd() && found->lastChange.isValid()
        && found->lastChange.msecsTo(m_clock.now()) < qint64(kSettleSeconds) * 1000;
}

RemoveOutcome LinuxWriterDetection::removeUnwritten(const QString& nativeFolder, const QString& name,
                                                    const FileIdentity& identity, Files& files, QString* problem)
{
    refresh(nativeFolder);
    const QString nativePath = nativeFolder + u'/' + name;
    const auto entry = locate(nativePath);
    const Descriptor fd(entry ? openEntry(entry->folder.get(), entry->name, O_RDONLY | O_NONBLOCK | O_NOCTTY).release()
                              : -1);
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        if (errno == ELOOP) // a link took the name: no writer of it matters
            return files.removeIfSame(nativePath, identity, problem);
        setProblem(problem, errorText(errno));
        return RemoveOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) // nor of a FIFO or a device in its place
        return files.removeIfSame(nativePath, identity, problem);
    if (m_useLeases && !m_network) {
        if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0) {
            // Nobody holds the file open for writing, and nobody can open it
            // for writing before the lease is given back.
            const RemoveOutcome outcome = files.removeIfSame(nativePath, identity, problem);
            ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
            return outcome;
        }
        if (errno == EAGAIN || errno == EBUSY) {
            setProblem(problem, QStringLiteral("a process still holds it open for writing"));
            return RemoveOutcome::Held;
        }
    }
    const QString why = whyMaybeWritten(name, modifiedNsOf(st));
    if (!why.isEmpty()) {
        setProblem(problem, why);
        return RemoveOutcome::Held;
    }
    return files.removeIfSame(nativePath, identity, problem);
}

// Why a writer may still hold a file that no lease could be had on; empty
// when none can.
QString LinuxWriterDetection::whyMaybeWritten(const QString& name, qint64 modifiedNs) const
{
    const auto found = m_records.constFind(name);
    const bool known = found != m_records.constEnd();
    if (m_inotify >= 0 && known && found->changeSeen) {
        if (!found->closedAfterChange)
            return QStringLiteral("its writer has not closed it since it last wrote to it");
        return settling(name) ? QStringLiteral("its writer closed it only just now") : QString();
    }
    // No watch saw its writer: only a long quiet rules out one that pauses.
    const QDateTime lastChange = known && found->lastChange.isValid() ? found->lastChange : firstChangeOf(modifiedNs);
    if (lastChange.secsTo(m_clock.now()) >= kLongQuietSeconds)
        return {};
    return QStringLiteral("no close of its writer was seen, and it changed less than %1 s ago")
        .arg(kLongQuietSeconds);
}

// When a file is first seen, its modification time tells how long it has
// been quiet; on network file systems the clocks of two machines may differ,
// so the quiet period starts at first sight there.
QDateTime LinuxWriterDetection::firstChangeOf(qint64 modifiedNs) const
{
    const QDateTime now = m_clock.now();
    if (m_network)
        return now;
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000);
    return modified < now ? modified : now;
}

} // namespace tapemill
