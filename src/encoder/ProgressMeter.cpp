/*
 * Keeps the progress values in atomics so that readers on other threads each see a value whole.
 * start resets them and marks the time, and reached derives pictures per second from that time.
 */
#include "ProgressMeter.h"

namespace tapemill {

void ProgressMeter::start(double durationSeconds)
{
    reset();
    m_started = std::chrono::steady_clock::now();
    m_duration = durationSeconds;
}

void ProgressMeter::reset()
{
    m_position = 0;
    m_duration = 0;
    m_framesPerSecond = 0;
}

void ProgressMeter::raisePosition(double positionSeconds)
{
    double position = m_position;
    // On failure, compare_exchange_weak reloads position. The loop therefore ends once the stored
    // value is at least positionSeconds, whichever thread raised it.
    while (position < positionSeconds && !m_position.compare_exchange_weak(position, positionSeconds)) {
    }
}

void ProgressMeter::readPast(double positionSeconds)
{
    raisePosition(positionSeconds);
}

void ProgressMeter::reached(double positionSeconds, std::int64_t pictures)
{
    raisePosition(positionSeconds);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_started;
    if (elapsed.count() > 0)
        m_framesPerSecond = static_cast<double>(pictures) / elapsed.count();
}

EncoderProgress ProgressMeter::read() const
{
    return EncoderProgress{m_position, m_duration, m_framesPerSecond};
}

} // namespace tapemill
