/*
 * Wraps one inotify descriptor on one folder. start opens it non-blocking, adds the watch and
 * notes the folder's device and inode; drain reads all queued events, passes each on and reports
 * an overflow or a lost watch. With a Qt application and a callback set, a socket notifier calls
 * the owner when the descriptor is readable and then stays disabled for a short pause. start
 * always stops first, and stop tears both down.
 */
#include "FolderWatch.h"

#include "FileSystemName.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

// Any of these on the folder itself means the path is no longer watched, so drain stops the watch.
constexpr quint32 kWatchLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

QString nameOf(const struct inotify_event& event)
{
    if (event.len == 0)
        return {};
    // The name is padded with NULs up to len.
    const char* name = event.name;
    return fromFileSystem(QByteArrayView(name, qsizetype(::strnlen(name, event.len))));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// The self events are always added, so drain learns when the folder itself goes, whatever the
// owner asked for.
FolderWatch::FolderWatch(quint32 events) : m_events(events | IN_DELETE_SELF | IN_MOVE_SELF) {}

FolderWatch::~FolderWatch()
{
    stop();
}

bool FolderWatch::start(const QString& nativeFolder)
{
    stop();
    m_problem.clear();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        m_problem = errorText(errno);
        return false;
    }
    m_path = toFileSystem(nativeFolder);
    struct stat st {};
    // The folder is looked at after the watch is set, so that it is the one watched.
    if (::inotify_add_watch(m_fd, m_path.constData(), m_events | IN_ONLYDIR) < 0
        || ::stat(m_path.constData(), &st) != 0) {
        // errno is from whichever call failed; ENOSPC from inotify_add_watch means the per-user
        // watch limit.
        m_problem = errno == ENOSPC ? QStringLiteral("the limit of inotify watches is reached") : errorText(errno);
        stop();
        return false;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    notifyWhenReady();
    return true;
}

void FolderWatch::stop()
{
    m_pause.reset();
    if (m_notifier) {
        // It may be the notifier whose call is running now: it goes later,
        // calling nothing meanwhile.
        m_notifier->setEnabled(false);
        QObject::disconnect(m_notifier.get(), nullptr, nullptr, nullptr);
        m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FolderWatch::callWhenReady(std::function<void()> onReady)
{
    m_onReady = std::move(onReady);
    notifyWhenReady();
}

void FolderWatch::notifyWhenReady()
{
    // Needs a descriptor, a callback and a Qt application to run the notifier; an existing
    // notifier is kept, so repeated calls set up one.
    if (m_fd < 0 || !m_onReady || m_notifier || !QCoreApplication::instance())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    m_pause = std::make_unique<QTimer>();
    m_pause->setSingleShot(true);
    m_pause->setInterval(kReadyIntervalMs);
    QObject::connect(m_pause.get(), &QTimer::timeout, [this] { m_notifier->setEnabled(true); });
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        // A burst of events (a file being written) wakes the owner once per
        // interval, not once per event.
        m_notifier->setEnabled(false);
        m_pause->start();
        m_onReady(); // may stop the watch
    });
}

bool FolderWatch::drain(const OnEvent& onEvent)
{
    // Aligned so each event is read in place; the kernel returns whole events only, so every read
    // ends on an event boundary.
    alignas(struct inotify_event) char buffer[16384];
    bool whole = true;
    bool lost = false;
    while (m_fd >= 0 && !lost) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // Non-blocking: an empty queue gives -1 (EAGAIN), which ends the loop.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
            if (event->mask & IN_Q_OVERFLOW)
                whole = false;
            else if (event->mask & kWatchLost)
                lost = true;
            else
                onEvent(Event{event->mask, event->cookie, nameOf(*event)});
        }
    }
    // Even without a self event, a parent renamed or a mount over the folder leaves the path
    // naming another inode.
    if (lost || (m_fd >= 0 && !stillAtPath())) {
        stop();
        return false;
    }
    return whole;
}

bool FolderWatch::stillAtPath() const
{
    struct stat st {};
    return ::stat(m_path.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

} // namespace tapemill
