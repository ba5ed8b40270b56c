#pragma once

#include "Encoder.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tapemill {

// How far the current encoding has come: written by the encoding and the
// decoding thread, read by any other.
class ProgressMeter {
public:
    // A new encoding of an input that lasts durationSeconds (0: unknown).
    void start(double durationSeconds);
    // No encoding.
    void reset();
    // The pictures encoded so far cover the input up to positionSeconds.
    void reached(double positionSeconds, std::int64_t pictures);
    // Reading has come past positionSeconds in a stretch without pictures
    // (damage): the position moves on all the same, for whoever watches for
    // an encoder that hangs. The position never goes back.
    void readPast(double positionSeconds);
    EncoderProgress read() const;

private:
    void raisePosition(double positionSeconds);

    std::atomic<double> m_position{0};
    std::atomic<double> m_duration{0};
    std::atomic<double> m_framesPerSecond{0};
    std::chrono::steady_clock::time_point m_started; // the encoding thread's alone
};

} // namespace tapemill
