#include "TerminationSignals.h"

#include "Error.h"

#include <QDeadlineTimer>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tapemill {

namespace {

constexpr char kWatchEnds = 0; // no signal has the number 0

int g_signalSockets[2] = {-1, -1};

void onTerminationSignal(int signal)
{
    const char byte = char(signal);
    // Nothing more can be done inside a signal handler if the socket is full.
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}

// One byte from the handler or the destructor; kWatchEnds when there is none.
char readByte(int fd)
{
    char byte = kWatchEnds;
    ssize_t got;
    do
        got = ::read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1 ? byte : kWatchEnds;
}

} // namespace

TerminationSignals::TerminationSignals(Handlers handlers, QObject* parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0)
        throw Error(QStringLiteral("cannot watch for termination signals"));
    // The handler must never wait; the watching thread does nothing else.
    ::fcntl(g_signalSockets[0], F_SETFL, ::fcntl(g_signalSockets[0], F_GETFL) | O_NONBLOCK);
    m_watcher = std::thread([this] { watch(); });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kHandled)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signal : kHandled)
        ::signal(signal, SIG_DFL);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &kWatchEnds, 1);
    m_watcher.join();
    ::close(g_signalSockets[0]);
    ::close(g_signalSockets[1]);
    g_signalSockets[0] = g_signalSockets[1] = -1;
}

QString TerminationSignals::nameOf(int signal)
{
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(signal);
}

void TerminationSignals::watch()
{
    const char signal = readByte(g_signalSockets[1]);
    if (signal == kWatchEnds)
        return;
    m_handlers.received(signal);
    QMetaObject::invokeMethod(
        this, [this] { m_handlers.end(); }, Qt::QueuedConnection);
    if (!endedWithinGrace())
        m_handlers.overdue();
}

// Further signals change nothing: the end is under way.
bool TerminationSignals::endedWithinGrace()
{
    const QDeadlineTimer grace(kGraceMs);
    while (!grace.hasExpired()) {
        pollfd watched{g_signalSockets[1], POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(grace.remainingTime()));
        if (ready > 0 && readByte(g_signalSockets[1]) == kWatchEnds)
            return true;
    }
    return false;
}

} // namespace tapemill
