#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tapemill {

// Turns SIGTERM and SIGINT into a call on the event loop, where the program
// can end as its Exit command does. The signal handler only writes a byte to
// a pipe; everything else happens outside it.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tapemill
