#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>
#include <thread>

namespace tapemill {

// Turns SIGTERM, SIGINT and SIGHUP into the program's end. The signal
// handler only writes the signal's number to a socket; a thread of its own
// reads it, so that a main thread that is busy, asleep or kept waiting by
// the console never keeps a signal from being seen. That thread reports the
// signal at once, asks the event loop for the orderly end, and ends the
// process itself when the event loop has not done so within kGraceMs.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kGraceMs = 1500;
    static constexpr std::array kHandled{SIGTERM, SIGINT, SIGHUP};

    struct Handlers {
        std::function<void(int signal)> received; // on the watching thread, at once
        std::function<void()> end;                // on this object's thread
        std::function<void()> overdue;            // on the watching thread; must end the process
    };

    explicit TerminationSignals(Handlers handlers, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // "SIGTERM" and the like.
    static QString nameOf(int signal);

private:
    void watch();
    // Whether the object went before the grace time passed.
    bool endedWithinGrace();

    Handlers m_handlers;
    std::thread m_watcher;
};

} // namespace tapemill
