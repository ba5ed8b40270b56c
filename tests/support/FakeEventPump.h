#pragma once

#include "EventPump.h"
#include "FakeClock.h"

#include <functional>

namespace tapemill::test {

// Letting events run calls the test's hook (standing for a timer tick or a
// menu command that arrives meanwhile); a wait moves the fake clock on.
class FakeEventPump : public EventPump {
public:
    explicit FakeEventPump(FakeClock& clock) : m_clock(clock) {}

    void processPending() override;
    // Always runs them: the tests' hooks stand for events arriving at any time.
    void keepResponsive() override { processPending(); }
    void waitForEvents(int maxMilliseconds) override;

    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }
    int calls() const { return m_calls; }

private:
    FakeClock& m_clock;
    std::function<void()> m_hook;
    int m_calls = 0;
};

} // namespace tapemill::test
