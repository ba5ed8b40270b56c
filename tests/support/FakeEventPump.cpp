/*
 * Counts each pump and runs the hook; a wait first moves the fake clock by its whole maximum.
 */
#include "FakeEventPump.h"

namespace tapemill::test {

void FakeEventPump::processPending()
{
    ++m_calls;
    if (m_hook)
        m_hook();
}

void FakeEventPump::waitForEvents(int maxMilliseconds)
{
    m_clock.advanceMs(maxMilliseconds);
    processPending();
}

} // namespace tapemill::test
