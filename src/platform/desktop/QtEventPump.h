#pragma once

#include "EventPump.h"

#include <QElapsedTimer>

namespace tapemill {

class QtEventPump : public EventPump {
public:
    static constexpr int kResponsiveMs = 10;

    QtEventPump() { m_sinceEvents.start(); }
    void processPending() override;
    void keepResponsive() override;
    void waitForEvents(int maxMilliseconds) override;

private:
    QElapsedTimer m_sinceEvents;
};

} // namespace tapemill
