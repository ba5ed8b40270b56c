/*
 * Hands frames between threads through one mutex and two condition variables. push blocks while
 * the queue is full, and pop blocks while it is empty. close lets the consumer drain what is
 * queued and then receive nullopt, while abort drops the frames and wakes both sides.
 */
#include "FrameQueue.h"

namespace tapemill {

FrameQueue::FrameQueue(std::size_t capacity) : m_capacity(capacity)
{
}

bool FrameQueue::push(DecodedFrame frame)
{
    std::unique_lock lock(m_mutex);
    // With a capacity of 0, push blocks until abort.
    m_notFull.wait(lock, [this] { return m_aborted || m_frames.size() < m_capacity; });
    if (m_aborted)
        return false;
    m_frames.push_back(std::move(frame));
    m_notEmpty.notify_one();
    return true;
}

std::optional<DecodedFrame> FrameQueue::pop()
{
    std::unique_lock lock(m_mutex);
    m_notEmpty.wait(lock, [this] { return m_aborted || m_closed || !m_frames.empty(); });
    // After close, the frames still queued are handed out first; nullopt comes only once none
    // remain.
    if (m_aborted || m_frames.empty())
        return std::nullopt;
    DecodedFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_notFull.notify_one();
    return frame;
}

std::size_t FrameQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

void FrameQueue::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_notEmpty.notify_all();
}

void FrameQueue::abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    // Frames are cleared so that a producer waiting for room is released at once.
    m_frames.clear();
    m_notFull.notify_all();
    m_notEmpty.notify_all();
}

} // namespace tapemill
