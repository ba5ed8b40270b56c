#include "FolderWatch.h"

#include "FileSystemName.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace tapemill {

namespace {

constexpr quint32 kWatchLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

QString nameOf(const struct inotify_event& event)
{
    if (event.len == 0)
        return {};
    // The name is padded with NULs up to len.
    const char* name = event.name;
    return fromFileSystem(QByteArrayView(name, qsizetype(::strnlen(name, event.len))));
}

} // namespace

FolderWatch::FolderWatch(quint32 events) : m_events(events) {}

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
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::inotify_add_watch(m_fd, toFileSystem(nativeFolder).constData(), m_events | IN_ONLYDIR) < 0) {
        m_problem = errno == ENOSPC ? QStringLiteral("the limit of inotify watches is reached")
                                    : QString::fromLocal8Bit(std::strerror(errno));
        stop();
        return false;
    }
    return true;
}

void FolderWatch::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FolderWatch::drain(const OnEvent& onEvent)
{
    alignas(struct inotify_event) char buffer[16384];
    bool whole = true;
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                whole = false;
            } else if (event->mask & kWatchLost) {
                whole = false;
                stop();
            } else {
                onEvent(event->mask, nameOf(*event));
            }
        }
    }
    return whole;
}

} // namespace tapemill
