#include "LinuxWriterDetection.h"

#include "Descriptor.h"
#include "FileSystemKind.h"
#include "FileSystemName.h"
#include "Files.h"
#include "ReadLease.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace tapemill {

namespace {

constexpr quint32 kWatchedEvents = IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE
    | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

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

} // namespace

LinuxWriterDetection::LinuxWriterDetection(const Clock& clock, bool useLeases)
    : m_clock(clock), m_useLeases(useLeases), m_watch(kWatchedEvents)
{
    ignoreLeaseBreakSignal();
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
    const QString withoutLease =
        m_watch.active()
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

// Watches the folder, and again when its watch was lost.
void LinuxWriterDetection::watchFolder(const QString& nativeFolder)
{
    if (nativeFolder == m_folder && (m_watch.active() || !m_watchProblem.isEmpty() || m_network))
        return;
    forgetFolder();
    m_folder = nativeFolder;
    m_network = isNetworkFolder(nativeFolder);
    if (m_network) {
        m_watchProblem = QStringLiteral("network file system");
        return;
    }
    m_watch.start(nativeFolder);
    m_watchProblem = m_watch.problem();
}

void LinuxWriterDetection::forgetFolder()
{
    m_watch.stop();
    m_folder.clear();
    m_watchProblem.clear();
    m_seen.clear();
    m_probed.clear();
}

void LinuxWriterDetection::drainEvents()
{
    if (!m_watch.drain([this](quint32 mask, const QString& name) { onEvent(mask, name); })) {
        // Events were lost: every file is looked at afresh, and a lost watch
        // is made again at the next look.
        m_seen.clear();
        m_probed.clear();
    }
}

void LinuxWriterDetection::onEvent(quint32 mask, const QString& name)
{
    if (name.isEmpty())
        return;
    ++m_events;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        m_seen.remove(name);
        m_probed.remove(name);
        return;
    }
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        // Another file under the name, new to the probe.
        m_probed.remove(name);
        m_seen.insert(name, WatchRecord{m_events, m_clock.now(), false, false});
        return;
    }
    if (!m_seen.contains(name) && !m_probed.contains(name))
        return;
    WatchRecord& seen = m_seen[name];
    seen.lastEvent = m_events;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
        seen.lastChange = m_clock.now();
        seen.changeSeen = true;
        seen.closedAfterChange = (mask & IN_CLOSE_WRITE) != 0;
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
    const auto probed = m_probed.constFind(name);
    if (m_watch.active() && probed != m_probed.constEnd()) {
        // Nothing has touched the file since it was last looked at.
        if (const auto* lease = std::get_if<LeaseRecord>(&probed->way);
            lease && lease->keptNoWriter && m_seen.value(name).lastEvent <= lease->takenAfterEvent)
            return {settling(name) ? WriterCheck::Writer : WriterCheck::NoWriter, {}};
        if (std::holds_alternative<WatchedRecord>(probed->way))
            return {quietVerdict(name), {}};
    }
    return fullProbe(nativeFolder, name);
}

WriterVerdict LinuxWriterDetection::fullProbe(const QString& nativeFolder, const QString& name)
{
    const QByteArray native = toFileSystem(nativeFolder + u'/' + name);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {WriterCheck::NoWriter, {}};
        return {WriterCheck::NotARecording, errorText(errno)};
    }
    if (!S_ISREG(st.st_mode))
        return {WriterCheck::NotARecording, QStringLiteral("not a regular file")};
    ProbeRecord probed = m_probed.value(name);
    if (probed.device != st.st_dev || probed.inode != st.st_ino)
        probed = ProbeRecord{st.st_dev, st.st_ino, firstChangeOf(modifiedNsOf(st)), std::monostate{}};
    m_probed.insert(name, probed);

    if (std::holds_alternative<std::monostate>(probed.way) || std::holds_alternative<LeaseRecord>(probed.way)) {
        // Non-blocking: whatever the name holds by now, the open must not hang.
        const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0) {
            if (errno == ENOENT)
                return {WriterCheck::NoWriter, {}};
            return {WriterCheck::NotARecording, errorText(errno)};
        }
        // A lease on a network file system sees only this machine's writers.
        const std::optional<bool> writer = m_network ? std::nullopt : leaseSaysWriter(fd.get(), name, st.st_ino);
        if (writer)
            return {*writer || settling(name) ? WriterCheck::Writer : WriterCheck::NoWriter, {}};
        if (m_watch.active())
            probed.way = WatchedRecord{};
        else
            probed.way = PollRecord{};
    }

    if (auto* poll = std::get_if<PollRecord>(&probed.way)) {
        if (poll->size != st.st_size || poll->modifiedNs != modifiedNsOf(st)) {
            if (poll->size >= 0)
                probed.lastChange = m_clock.now();
            poll->size = st.st_size;
            poll->modifiedNs = modifiedNsOf(st);
        }
    }
    m_probed.insert(name, probed);
    return {quietVerdict(name), {}};
}

// Takes a read lease on the open file. Nothing when leases cannot be had on
// this file.
std::optional<bool> LinuxWriterDetection::leaseSaysWriter(int fd, const QString& name, ino_t inode)
{
    if (!m_useLeases)
        return std::nullopt;
    LeaseRecord record;
    bool writer = true;
    {
        const ReadLease lease(fd);
        if (lease.answer() == ReadLease::Answer::Unavailable)
            return std::nullopt;
        if (lease.answer() == ReadLease::Answer::Granted) {
            // The open above is in the watch's queue: take it out now, so
            // that only later events (a writer's open) drop the verdict kept
            // below. They may change the records: none is held meanwhile.
            drainEvents();
            writer = lease.broken();
            record = LeaseRecord{!writer && m_watch.active(), m_events};
        }
    }
    const auto probed = m_probed.find(name);
    if (probed != m_probed.end() && probed->inode == inode)
        probed->way = record;
    return writer;
}

WriterCheck LinuxWriterDetection::quietVerdict(const QString& name) const
{
    const WatchRecord seen = m_seen.value(name);
    // A write the watch saw and no close since: the writer still holds the file.
    if (seen.changeSeen && !seen.closedAfterChange)
        return WriterCheck::Writer;
    const QDateTime lastChange = lastChangeOf(name);
    if (!lastChange.isValid())
        return WriterCheck::NoWriter;
    const int quietSeconds = seen.changeSeen ? kSettleSeconds : m_quietSeconds;
    return lastChange.msecsTo(m_clock.now()) < qint64(quietSeconds) * 1000 ? WriterCheck::Writer
                                                                           : WriterCheck::NoWriter;
}

// The latest change the watch saw or a probe found.
QDateTime LinuxWriterDetection::lastChangeOf(const QString& name) const
{
    const QDateTime seen = m_seen.value(name).lastChange;
    const QDateTime probed = m_probed.value(name).lastChange;
    if (!seen.isValid())
        return probed;
    return probed.isValid() && probed > seen ? probed : seen;
}

// The file changed within the settle time: its writer closed it only just
// now, or, at first sight, its modification time is that recent (a recorder
// that appends chunk by chunk may be between two of them).
bool LinuxWriterDetection::settling(const QString& name) const
{
    const QDateTime lastChange = lastChangeOf(name);
    return lastChange.isValid() && lastChange.msecsTo(m_clock.now()) < qint64(kSettleSeconds) * 1000;
}

RemoveOutcome LinuxWriterDetection::removeUnwritten(const QString& nativeFolder, const QString& name,
                                                    const FileIdentity& identity, Files& files, QString* problem)
{
    refresh(nativeFolder);
    const QString nativePath = nativeFolder + u'/' + name;
    const Descriptor fd(::open(toFileSystem(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        setProblem(problem, errorText(errno));
        return RemoveOutcome::Failed;
    }
    if (m_useLeases && !m_network) {
        const ReadLease lease(fd.get());
        // Under the lease nobody holds the file open for writing, and nobody
        // can open it for writing before the lease is given back.
        if (lease.answer() == ReadLease::Answer::Granted)
            return files.removeIfSame(nativePath, identity, problem);
        if (lease.answer() == ReadLease::Answer::WriterHolds) {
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
    const auto seen = m_seen.constFind(name);
    if (m_watch.active() && seen != m_seen.constEnd() && seen->changeSeen) {
        if (!seen->closedAfterChange)
            return QStringLiteral("its writer has not closed it since it last wrote to it");
        return settling(name) ? QStringLiteral("its writer closed it only just now") : QString();
    }
    // No watch saw its writer: only a long quiet rules out one that pauses.
    QDateTime lastChange = lastChangeOf(name);
    if (!lastChange.isValid())
        lastChange = firstChangeOf(modifiedNs);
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
