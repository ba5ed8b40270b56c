#include "LinuxWriterDetection.h"

#include "FileSystemKind.h"
#include "FileSystemName.h"
#include "Files.h"
#include "FolderAccess.h"
#include "ReadLease.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>

namespace tapemill {

namespace {

// Without a watch, a file's size and times serve the looks of one tick.
constexpr qint64 kPollReuseMs = 1500;

qint64 nanosecondsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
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

// The name itself, in the folder as opened (FolderAccess.h): a link is no
// recording. Non-blocking: whatever the name holds by now, the open must not
// hang.
OwnedFd openToProbe(const QString& nativePath, int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY)
{
    const auto entry = locate(nativePath);
    return entry ? openEntry(entry->folder.get(), entry->name, flags) : OwnedFd();
}

} // namespace

LinuxWriterDetection::LinuxWriterDetection(const Clock& clock, bool useLeases, bool useWatch)
    : m_clock(clock),
      m_useLeases(useLeases),
      m_useWatch(useWatch),
      m_events(clock, [this](const QString& name, bool replaced) { onTouch(name, replaced); })
{
    ignoreLeaseBreakSignal();
    // Events are dated when they are taken in: taken in as they come, a
    // close starts its settle time when it happened, not at the next tick.
    m_events.callWhenReady([this] { drainEvents(); });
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
        m_events.active()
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
    if (nativeFolder == m_folder && (m_events.active() || !m_watchProblem.isEmpty() || m_network))
        return;
    forgetFolder();
    m_folder = nativeFolder;
    m_network = isNetworkFolder(nativeFolder);
    if (m_network)
        m_watchProblem = QStringLiteral("network file system");
    else if (!m_useWatch)
        m_watchProblem = QStringLiteral("switched off");
    else if (!m_events.start(nativeFolder))
        m_watchProblem = m_events.problem();
}

void LinuxWriterDetection::forgetFolder()
{
    m_events.stop();
    m_folder.clear();
    m_watchProblem.clear();
    forgetFiles();
}

void LinuxWriterDetection::forgetFiles()
{
    m_events.forget();
    m_probed.clear();
    m_holds.clear();
    m_lookedOver.clear();
    m_places.clear();
    m_unsettled.clear();
}

void LinuxWriterDetection::refresh(const QString& nativeFolder)
{
    watchFolder(nativeFolder);
    if (!m_events.takeInWithOwnOpens())
        forgetFiles();
}

void LinuxWriterDetection::drainEvents()
{
    // Events were lost: every file is looked at afresh, and a lost watch is
    // made again at the next look.
    if (!m_events.takeIn())
        forgetFiles();
}

void LinuxWriterDetection::onTouch(const QString& name, bool replaced)
{
    m_unsettled.insert(name);
    if (replaced) {
        // Another file under the name, new to the probe and to a wait.
        m_probed.remove(name);
        m_holds.remove(name);
    }
}

QStringList LinuxWriterDetection::namesToLookAt(const QString& nativeFolder, const QStringList& names)
{
    watchFolder(nativeFolder);
    if (!m_events.active())
        return names;
    if (names != m_lookedOver) {
        m_lookedOver = names;
        m_places.clear();
        m_places.reserve(names.size());
        for (qsizetype at = 0; at < names.size(); ++at)
            m_places.insert(names[at], at);
        return names;
    }
    QList<qsizetype> places;
    for (auto it = m_unsettled.begin(); it != m_unsettled.end();) {
        const auto place = m_places.constFind(*it);
        if (place == m_places.constEnd()) {
            it = m_unsettled.erase(it); // no movie file: never looked at
            continue;
        }
        places.append(*place);
        ++it;
    }
    std::sort(places.begin(), places.end());
    QStringList chosen;
    chosen.reserve(places.size());
    for (const qsizetype place : places)
        chosen.append(names[place]);
    return chosen;
}

WriterVerdict LinuxWriterDetection::look(const QString& nativeFolder, const QString& name)
{
    watchFolder(nativeFolder);
    const auto found = m_probed.constFind(name);
    if (found != m_probed.constEnd()) {
        if (const auto kept = keptVerdict(name, *found))
            return keep(name, *kept);
    }
    return examine(nativeFolder, name, Examine::Look);
}

WriterVerdict LinuxWriterDetection::probe(const QString& nativeFolder, const QString& name)
{
    refresh(nativeFolder);
    return examine(nativeFolder, name, Examine::Afresh);
}

// A verdict that can change without an event (a writer's, which waits on
// the clock or on the writer), or that cannot be kept, is taken again at the
// next look.
WriterVerdict LinuxWriterDetection::keep(const QString& name, const WriterVerdict& verdict)
{
    const auto record = m_probed.constFind(name);
    if (verdict.check != WriterCheck::Writer && record != m_probed.constEnd() && keptVerdict(name, *record))
        m_unsettled.remove(name);
    else
        m_unsettled.insert(name);
    return verdict;
}

// The verdict that holds without asking the file system: that of the last
// probe, where nothing touched the file since.
std::optional<WriterVerdict> LinuxWriterDetection::keptVerdict(const QString& name, const ProbeRecord& record) const
{
    if (!m_events.active()) {
        const auto* poll = std::get_if<PollRecord>(&record.way);
        const qint64 age = poll ? poll->statAt.msecsTo(m_clock.now()) : -1;
        if (age >= 0 && age < kPollReuseMs)
            return verdictOf(name, record);
        return std::nullopt;
    }
    if (!record.watchable)
        return std::nullopt;
    // The watch's record decides, whatever came since.
    if (record.notARecording.isEmpty() && std::holds_alternative<WatchedRecord>(record.way))
        return verdictOf(name, record);
    if (m_events.seen(name).lastTouch > record.probedAfterEvent)
        return std::nullopt;
    const auto* lease = std::get_if<LeaseRecord>(&record.way);
    if (!record.notARecording.isEmpty() || (lease && !lease->writerHolds))
        return verdictOf(name, record);
    return std::nullopt; // a writer held it: asked again
}

// Asks the file system: one look at the file's kind, size and times, and,
// where a lease or the file's first sight asks for it, an open.
WriterVerdict LinuxWriterDetection::examine(const QString& nativeFolder, const QString& name, Examine how)
{
    const QString nativePath = nativeFolder + u'/' + name;
    const auto entry = locate(nativePath);
    struct stat st {};
    ++m_fileCalls.stats;
    const bool found = entry && ::fstatat(entry->folder.get(), entry->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found) {
        const int error = errno;
        m_probed.remove(name);
        if (error == ENOENT)
            return keep(name, {WriterCheck::NoWriter, {}}); // vanished, or a link to nothing
        return keep(name, {WriterCheck::NotARecording, errorText(error)});
    }

    ProbeRecord record = m_probed.value(name);
    const bool known = record.inode == st.st_ino && record.device == st.st_dev;
    if (!known) {
        record = ProbeRecord{};
        record.device = st.st_dev;
        record.inode = st.st_ino;
        record.lastChange = firstChangeOf(nanosecondsOf(st.st_mtim));
    }
    const bool changedTimeMoved = record.changedNs != nanosecondsOf(st.st_ctim);
    if (record.size != st.st_size || record.modifiedNs != nanosecondsOf(st.st_mtim)) {
        // A change the watch told of keeps the time it was seen; one it did
        // not (a mapping written, or no watch) dates from now.
        const FolderEvents::Seen seen = m_events.seen(name);
        const bool told = m_events.active() && seen.lastWrite > record.probedAfterEvent;
        if (record.size >= 0)
            record.lastChange = told ? seen.lastChange : m_clock.now();
        record.size = st.st_size;
        record.modifiedNs = nanosecondsOf(st.st_mtim);
        record.changedNs = nanosecondsOf(st.st_ctim);
    }
    // Writers through another name of the file raise no event here.
    record.watchable = m_events.active() && (!S_ISREG(st.st_mode) || st.st_nlink == 1);
    record.probedAfterEvent = m_events.count();
    if (!S_ISREG(st.st_mode)) {
        record.notARecording = QStringLiteral("not a regular file");
        m_probed.insert(name, record);
        return keep(name, verdictOf(name, record));
    }

    bool open = false;
    if (m_events.active()) {
        open = !std::holds_alternative<WatchedRecord>(record.way);
    } else {
        // Polled: opened at first sight and for a step that acts on it, else
        // only to see whether a file that could not be opened now can.
        open = !known || how == Examine::Afresh || (!record.notARecording.isEmpty() && changedTimeMoved);
        record.way = PollRecord{m_clock.now()};
    }
    if (open)
        record.notARecording.clear();
    m_probed.insert(name, record);
    if (!open)
        return keep(name, verdictOf(name, record));
    return keep(name, examineOpen(nativePath, name, how));
}

// Opens the file, and takes a lease on it where leases are to be had.
WriterVerdict LinuxWriterDetection::examineOpen(const QString& nativePath, const QString& name, Examine how)
{
    const ProbeRecord before = m_probed.value(name);
    // A lease on a network file system sees only this machine's writers;
    // without a watch, only a step that acts on the file takes one.
    const bool leases = m_useLeases && !m_network && (m_events.active() || how == Examine::Afresh);
    ReadLease::Answer answer = ReadLease::Answer::Unavailable;
    bool broken = false;
    quint64 leasedAfterEvent = 0;
    {
        ++m_fileCalls.opens;
        const OwnedFd fd = openToProbe(nativePath);
        if (fd.get() < 0) {
            const int error = errno;
            if (error == ENOENT) {
                m_probed.remove(name);
                return {WriterCheck::NoWriter, {}};
            }
            m_probed[name].notARecording = errorText(error);
            return verdictOf(name, m_probed.value(name));
        }
        if (leases) {
            const ReadLease lease(fd.get());
            answer = lease.answer();
            if (answer == ReadLease::Answer::Granted) {
                // The open above is in the watch's queue: taken in while the
                // lease holds, so that only later events (a writer's open)
                // drop the verdict kept below.
                drainEvents();
                broken = lease.broken();
                leasedAfterEvent = m_events.count();
            }
        }
    }
    // This program's open and close are taken in too. The events may have
    // changed the records: none is held meanwhile.
    drainEvents();
    const auto record = m_probed.find(name);
    if (record == m_probed.end() || record->inode != before.inode || record->device != before.device)
        return {WriterCheck::Writer, {}}; // another file by now: looked at again
    if (answer == ReadLease::Answer::WriterHolds || broken) {
        if (m_events.active())
            record->way = LeaseRecord{true};
        return {WriterCheck::Writer, {}};
    }
    if (m_events.active() && answer == ReadLease::Answer::Granted) {
        record->way = LeaseRecord{false};
        record->probedAfterEvent = leasedAfterEvent;
    } else if (m_events.active()) {
        record->way = WatchedRecord{};
    }
    return verdictOf(name, *record);
}

WriterVerdict LinuxWriterDetection::verdictOf(const QString& name, const ProbeRecord& record) const
{
    if (!record.notARecording.isEmpty())
        return {WriterCheck::NotARecording, record.notARecording};
    if (const auto* lease = std::get_if<LeaseRecord>(&record.way))
        return {lease->writerHolds || settling(name) ? WriterCheck::Writer : WriterCheck::NoWriter, {}};
    if (std::holds_alternative<WatchedRecord>(record.way))
        return {watchedCheck(name, record), {}};
    // Polled: quiet for the quiet period.
    return {record.lastChange.msecsTo(m_clock.now()) < qint64(m_quietSeconds) * 1000 ? WriterCheck::Writer
                                                                                     : WriterCheck::NoWriter,
            {}};
}

// A write the watch saw and no close since: the writer still holds the file.
// Else written within the settle time after a close the watch saw, or within
// the quiet period after a change no event told of.
WriterCheck LinuxWriterDetection::watchedCheck(const QString& name, const ProbeRecord& record) const
{
    const FolderEvents::Seen seen = m_events.seen(name);
    if ((seen.written && !seen.closedAfterWrite) || m_events.othersOpen(name, record.device, record.inode) > 0)
        return WriterCheck::Writer;
    const bool unseen = !seen.lastChange.isValid() || record.lastChange > seen.lastChange;
    const QDateTime lastChange = unseen ? record.lastChange : seen.lastChange;
    const int seconds = seen.written && !unseen ? kSettleSeconds : m_quietSeconds;
    return lastChange.msecsTo(m_clock.now()) < qint64(seconds) * 1000 ? WriterCheck::Writer : WriterCheck::NoWriter;
}

// The latest change the watch saw or a probe found.
QDateTime LinuxWriterDetection::lastChangeOf(const QString& name) const
{
    const QDateTime seen = m_events.seen(name).lastChange;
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
    // A wait that only the clock or an event can end is not looked into
    // again before either.
    if (const auto hold = m_holds.constFind(name); hold != m_holds.constEnd() && holds(name, *hold, identity)) {
        setProblem(problem, hold->reason);
        return RemoveOutcome::Held;
    }
    m_holds.remove(name);
    const QString nativePath = nativeFolder + u'/' + name;
    // A lease needs the file open; otherwise a handle that is no open, so
    // that the watch sees no event of this program's.
    const bool leases = m_useLeases && !m_network && !knownWithoutLease(name);
    ++m_fileCalls.opens;
    const OwnedFd fd = leases ? openToProbe(nativePath) : openToProbe(nativePath, O_PATH);
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        if (errno == ELOOP) // a link took the name: no writer of it matters
            return files.removeIfSame(nativePath, identity, problem);
        setProblem(problem, errorText(errno));
        return RemoveOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) // nor of a FIFO or a device in its place
        return files.removeIfSame(nativePath, identity, problem);
    const QString moved = whyChangedSince(name, identity, st);
    if (!moved.isEmpty()) {
        setProblem(problem, moved);
        return RemoveOutcome::Changed;
    }
    // Only events on this very name tell of the file's writers.
    const bool watchable = m_events.active() && st.st_nlink == 1;
    std::optional<Hold> hold;
    if (leases) {
        const ReadLease lease(fd.get());
        // Under the lease nobody holds the file open for writing, and nobody
        // can open it for writing before the lease is given back.
        if (lease.answer() == ReadLease::Answer::Granted)
            return files.removeIfSame(nativePath, identity, problem);
        if (lease.answer() == ReadLease::Answer::WriterHolds)
            hold = Hold(QStringLiteral("a process still holds it open for writing"));
    }
    if (!hold)
        hold = whyMaybeWritten(name, st, watchable);
    if (!hold)
        return files.removeIfSame(nativePath, identity, problem);
    // The open above is in the watch's queue: taken in first, so that only
    // later events end the wait.
    drainEvents();
    hold->identity = identity;
    hold->afterEvent = m_events.count();
    if (hold->until.isValid() || watchable)
        m_holds.insert(name, *hold);
    setProblem(problem, hold->reason);
    return RemoveOutcome::Held;
}

bool LinuxWriterDetection::holds(const QString& name, const Hold& hold, const FileIdentity& identity) const
{
    const FolderEvents::Seen seen = m_events.seen(name);
    if (hold.identity != identity || seen.lastTouch > hold.afterEvent)
        return false;
    if (hold.until.isValid())
        return m_clock.now() < hold.until;
    return m_events.active() && seen.lastClose <= hold.afterEvent;
}

// The file refused a lease when it was last probed, and is the same file.
bool LinuxWriterDetection::knownWithoutLease(const QString& name) const
{
    const auto record = m_probed.constFind(name);
    return record != m_probed.constEnd() && std::holds_alternative<WatchedRecord>(record->way);
}

// Why the file is not the one whose conversion began: its size or a time
// moved since. Empty when none did, as far as the records tell.
QString LinuxWriterDetection::whyChangedSince(const QString& name, const FileIdentity& identity,
                                              const struct stat& st) const
{
    if (identityOfStat(st) != identity)
        return QStringLiteral("it is not the file that was converted (replaced or changed since)");
    // Its change time, as noted when it took this size and modification time.
    const ProbeRecord record = m_probed.value(name);
    if (record.inode == st.st_ino && record.device == st.st_dev && record.size == identity.size
        && record.modifiedNs == identity.modifiedNs && record.changedNs != nanosecondsOf(st.st_ctim))
        return QStringLiteral("it changed since its conversion began (its change time moved)");
    return {};
}

// Why a writer may still hold a file that no lease could be had on, with
// the time when that ends where only time can end it; nothing when no
// writer can.
std::optional<LinuxWriterDetection::Hold>
LinuxWriterDetection::whyMaybeWritten(const QString& name, const struct stat& st, bool watchable) const
{
    const FolderEvents::Seen seen = m_events.seen(name);
    if (watchable && m_events.othersOpen(name, st.st_dev, st.st_ino) > 0)
        return Hold(QStringLiteral("another process holds it open"));
    if (watchable && seen.written) {
        if (!seen.closedAfterWrite)
            return Hold(QStringLiteral("its writer has not closed it since it last wrote to it"));
        if (settling(name))
            return Hold(QStringLiteral("its writer closed it only just now"),
                        lastChangeOf(name).addSecs(kSettleSeconds));
        return std::nullopt;
    }
    // No watch saw its writer: only a long quiet rules out one that pauses.
    QDateTime lastChange = firstChangeOf(nanosecondsOf(st.st_mtim));
    if (const QDateTime known = lastChangeOf(name); known.isValid() && known > lastChange)
        lastChange = known;
    if (lastChange.secsTo(m_clock.now()) >= kLongQuietSeconds)
        return std::nullopt;
    return Hold(
        QStringLiteral("no close of its writer was seen, and it changed less than %1 s ago").arg(kLongQuietSeconds),
        lastChange.addSecs(kLongQuietSeconds));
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
