/*
 * An EventPump with overrides for processing pending events and bounded waiting.
 */
#pragma once

#include "EventPump.h"

namespace tapemill {

class QtEventPump : public EventPump {
public:
    void processPending() override;
    void waitForEvents(int maxMilliseconds) override;
};

} // namespace tapemill
