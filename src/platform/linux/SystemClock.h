/*
 * Declares a Clock whose time and sleeps are the system's own.
 */
#pragma once

#include "Clock.h"

namespace tapemill {

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    void sleepMs(int milliseconds) override;
};

} // namespace tapemill
