#pragma once

#include "DecodedFrame.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace tapemill {

// A bounded queue that hands decoded frames from the decoding thread to the
// encoding thread; its bound keeps the decoder from running far ahead.
class FrameQueue {
public:
    explicit FrameQueue(std::size_t capacity);

    // Waits for room; false once the consumer has aborted.
    bool push(DecodedFrame frame);
    // Waits for a frame; nullopt once the producer has closed the queue and
    // every frame is taken, or once the queue is aborted.
    std::optional<DecodedFrame> pop();
    // Frames waiting to be taken, and how many fit.
    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }
    // The producer has no more frames.
    void close();
    // The consumer gives up: frames are dropped and the producer is released.
    void abort();

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<DecodedFrame> m_frames;
    bool m_closed = false;
    bool m_aborted = false;
};

} // namespace tapemill
