#include "ConsoleWriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tapemill {

namespace {

void noBrokenPipeAction(int) {}

QByteArray droppedNote(qint64 dropped)
{
    return "tapemill: " + QByteArray::number(dropped)
           + " lines were left out here: the console did not take them in time.\n";
}

} // namespace

void survivePipesWithoutReader()
{
    // A handler, not SIG_IGN: an ignored signal would stay ignored across exec.
    struct sigaction action = {};
    action.sa_handler = noBrokenPipeAction;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

ConsoleWriter::ConsoleWriter(int fd, qsizetype maxBacklog) : m_maxBacklog(std::max<qsizetype>(maxBacklog, 2))
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_gone = true;
        return;
    }
    m_fd = fd;
    if (S_ISSOCK(st.st_mode)) {
        m_socket = true; // sent with MSG_DONTWAIT
        return;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        return; // a file never keeps its writer waiting for long
    // A description of its own for pipes and terminals: O_NONBLOCK on the
    // inherited one would reach the shell and the pager that share it.
    const QByteArray own = "/proc/self/fd/" + QByteArray::number(fd);
    const int reopened = ::open(own.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reopened >= 0) {
        m_fd = reopened;
        m_ownFd = true;
    } else if (errno == ENXIO) {
        m_gone = true; // a pipe without a reader
    } else {
        // Not ours to open again (a terminal of another user): the shared one has to do.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

ConsoleWriter::~ConsoleWriter()
{
    if (m_ownFd)
        ::close(m_fd);
}

void ConsoleWriter::setOnGone(std::function<void()> onGone)
{
    bool goneAlready = false;
    {
        const std::lock_guard lock(m_mutex);
        m_onGone = onGone;
        goneAlready = m_gone;
    }
    if (goneAlready)
        onGone();
}

void ConsoleWriter::setOnBacklog(std::function<void()> onBacklog)
{
    const std::lock_guard lock(m_mutex);
    m_onBacklog = std::move(onBacklog);
}

void ConsoleWriter::write(const QByteArray& text)
{
    std::function<void()> onGone;
    std::function<void()> onBacklog;
    {
        const std::lock_guard lock(m_mutex);
        if (m_gone || text.isEmpty())
            return;
        append(text);
        if (writeOut())
            onGone = m_onGone;
        else if (!m_backlog.empty())
            onBacklog = m_onBacklog;
    }
    if (onGone)
        onGone();
    if (onBacklog)
        onBacklog();
}

void ConsoleWriter::drain()
{
    std::function<void()> onGone;
    {
        const std::lock_guard lock(m_mutex);
        if (m_gone || m_backlog.empty())
            return;
        if (writeOut())
            onGone = m_onGone;
    }
    if (onGone)
        onGone();
}

bool ConsoleWriter::gone() const
{
    const std::lock_guard lock(m_mutex);
    return m_gone;
}

qsizetype ConsoleWriter::backlog() const
{
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_backlog.size());
}

// The oldest line not yet begun makes room; one begun is finished, so that
// no line is cut. A note not yet begun counts the line left out after it.
void ConsoleWriter::append(const QByteArray& text)
{
    m_backlog.push_back(text);
    if (qsizetype(m_backlog.size()) <= m_maxBacklog)
        return;
    const bool headBegun = m_headWritten > 0;
    const bool noteWaits = m_noteAtHead > 0 && !headBegun;
    m_backlog.erase(m_backlog.begin() + (headBegun || noteWaits ? 1 : 0));
    if (noteWaits)
        m_backlog.front() = droppedNote(++m_noteAtHead);
    else
        ++m_dropped;
}

bool ConsoleWriter::writeOut()
{
    while (!m_backlog.empty()) {
        // The note stands where the lines were left out.
        if (m_headWritten == 0 && m_noteAtHead == 0 && m_dropped > 0) {
            m_noteAtHead = std::exchange(m_dropped, 0);
            m_backlog.push_front({});
            if (qsizetype(m_backlog.size()) > m_maxBacklog) { // the note takes a line's place
                m_backlog.erase(m_backlog.begin() + 1);
                ++m_noteAtHead;
            }
            m_backlog.front() = droppedNote(m_noteAtHead);
        }
        const QByteArray& head = m_backlog.front();
        const qint64 written = put(head.constData() + m_headWritten, head.size() - m_headWritten);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            // EPIPE above all: the reader is gone, and with it the stream.
            m_gone = true;
            m_backlog.clear();
            m_headWritten = 0;
            m_noteAtHead = 0;
            return true;
        }
        m_headWritten += qsizetype(written);
        if (m_headWritten == head.size()) {
            m_backlog.pop_front();
            m_headWritten = 0;
            m_noteAtHead = 0;
        }
    }
    return false;
}

qint64 ConsoleWriter::put(const char* data, qint64 size) const
{
    if (m_socket)
        return ::send(m_fd, data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    return ::write(m_fd, data, size_t(size));
}

} // namespace tapemill
