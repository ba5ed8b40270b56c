#pragma once

#include <QByteArray>
#include <deque>
#include <functional>
#include <mutex>

namespace tapemill {

// A console stream (standard output or error) that never makes the program
// wait: what the stream does not take at once waits in a bounded backlog,
// the oldest lines going first when it is full; once the stream takes text
// again, one line says how many were left out. A stream whose reader went
// away (EPIPE) is gone: nothing more is written to it. Safe to use from
// several threads.
class ConsoleWriter {
public:
    static constexpr qsizetype kMaxBacklog = 1000;

    // Writes to the stream on the descriptor, which stays the caller's.
    explicit ConsoleWriter(int fd, qsizetype maxBacklog = kMaxBacklog);
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Called once, outside the writer, when the stream turns out to be gone,
    // and at once when it is gone already.
    void setOnGone(std::function<void()> onGone);
    // Called, outside the writer, after each write that left text waiting
    // for the stream: the owner drains it from then on until none waits.
    void setOnBacklog(std::function<void()> onBacklog);

    // Writes as much of the backlog and the text as the stream takes now.
    void write(const QByteArray& text);
    // Writes as much of the backlog as the stream takes now.
    void drain();

    bool gone() const;
    qsizetype backlog() const;

private:
    void append(const QByteArray& text);
    // True when the stream has just turned out to be gone.
    bool writeOut();
    qint64 put(const char* data, qint64 size) const;

    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_socket = false;
    const qsizetype m_maxBacklog;
    std::deque<QByteArray> m_backlog;
    qsizetype m_headWritten = 0; // bytes of the first entry already written
    qint64 m_dropped = 0;        // lines left out that no note counts yet
    qint64 m_noteAtHead = 0;     // the count of the note that heads the backlog
    bool m_gone = false;
    std::function<void()> m_onGone;
    std::function<void()> m_onBacklog;
};

// Lets a write to a pipe whose reader went away fail with EPIPE instead of
// ending the process. Programs started later get the usual SIGPIPE back.
void survivePipesWithoutReader();

} // namespace tapemill
