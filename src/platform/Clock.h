#pragma once

#include <QDateTime>

namespace tapemill {

// The wall clock and the blocking wait, so that tests can move time on.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Blocks the calling thread; window messages do not run meanwhile.
    virtual void sleepMs(int milliseconds) = 0;
};

} // namespace tapemill
