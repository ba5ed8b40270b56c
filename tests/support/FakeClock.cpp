/*
 * Fake time: sleeping adds to the slept total, advances the clock, then calls onSleep.
 */
#include "FakeClock.h"

namespace tapemill::test {

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start))
{
}

void FakeClock::sleepMs(int milliseconds)
{
    m_slept += milliseconds;
    advanceMs(milliseconds);
    if (onSleep)
        onSleep();
}

} // namespace tapemill::test
