#pragma once

namespace tapemill {

// "Let pending window messages run": long loops on the user-interface thread
// call this so that timer ticks, menu commands and repaints happen meanwhile.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs the events that are pending now and returns at once.
    virtual void processPending() = 0;
    // Runs pending events when they last ran some milliseconds ago, so that
    // loops over many files stay responsive without paying after each.
    virtual void keepResponsive() = 0;
    // Runs events, waiting at most this long for the first one to arrive;
    // polling loops use it instead of spinning.
    virtual void waitForEvents(int maxMilliseconds) = 0;
};

} // namespace tapemill
