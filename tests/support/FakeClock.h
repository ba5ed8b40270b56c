#pragma once

#include "Clock.h"

#include <functional>

namespace tapemill::test {

// A clock that moves only when the test (or a fake wait) moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    QDateTime now() const override { return m_now; }
    void sleepMs(int milliseconds) override;

    void advanceMs(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }
    void set(const QDateTime& time) { m_now = time; }
    qint64 sleptMs() const { return m_slept; }

    // Called at the end of each sleep, for tests that act during one.
    std::function<void()> onSleep;

private:
    QDateTime m_now;
    qint64 m_slept = 0;
};

} // namespace tapemill::test
