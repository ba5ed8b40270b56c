/*
 * Turns pictures placed on the output's timeline into a constant-rate stream. Each picture is held
 * as pending until the next one comes. Then it is sent once for every encoder slot from the next
 * free slot up to the new picture's slot. A gap repeats it, and a picture whose successor takes
 * the same slot is dropped.
 */
#include "VideoOutput.h"

#include "EncoderSetup.h"
#include "Error.h"

#include <algorithm>

namespace tapemill {

VideoOutput::VideoOutput(const VideoProfile& profile, AsfWriter& writer)
    : m_stream(ffmpeg::openVideoEncoder(profile, AsfWriter::kGlobalHeader), writer)
{
}

std::int64_t VideoOutput::slotOf(std::int64_t outUs) const
{
    // Rounds to the nearest slot, halves away from zero: with a 1/25 time base, 60000 us is 1.5
    // slots and becomes slot 2.
    return av_rescale_q_rnd(outUs, AV_TIME_BASE_Q, m_stream.encoder().time_base,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

void VideoOutput::add(ffmpeg::FramePtr picture, std::int64_t outUs)
{
    ++m_added;
    std::int64_t slot = slotOf(outUs);
    if (!m_pending) {
        // The first picture opens the count at its own slot, never below zero.
        m_nextSlot = std::max(m_nextSlot, slot);
    } else {
        // A picture whose time went back a little is shown after the one
        // before it, not in its place.
        if (outUs < m_pendingUs)
            slot = std::max(slot, m_nextSlot + 1);
        // With the pending picture in slot 3 and the new one in slot 6, the pending one is sent as
        // slots 3, 4 and 5; a new slot not above m_nextSlot sends nothing.
        while (m_nextSlot < slot)
            sendPending();
    }
    m_pending = std::move(picture);
    m_pendingUs = outUs;
}

void VideoOutput::sendPending()
{
    m_pending->pts = m_nextSlot++;
    m_stream.send(m_pending.get());
    ++m_sent;
}

double VideoOutput::secondsSent() const
{
    return static_cast<double>(m_nextSlot) * av_q2d(m_stream.encoder().time_base);
}

void VideoOutput::finish()
{
    if (m_pending)
        sendPending();
    if (m_sent == 0)
        throw Error(QStringLiteral("no picture of the input could be decoded"));
    m_stream.send(nullptr);
}

} // namespace tapemill
