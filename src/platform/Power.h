#pragma once

namespace tapemill {

// Suspend of the whole computer and the refusal of other programs' suspend
// requests while the program is busy.
class Power {
public:
    virtual ~Power() = default;
    // Takes the lock that refuses suspend requests; taking it twice holds it once.
    virtual void inhibitSleep() = 0;
    virtual void releaseSleep() = 0;
    virtual bool sleepInhibited() const = 0;
    // Asks the system to enter stand-by; the system may refuse.
    virtual void requestSuspend() = 0;
};

} // namespace tapemill
