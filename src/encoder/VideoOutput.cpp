#include "VideoOutput.h"

#include "EncoderSetup.h"
#include "Error.h"

#include <cstdlib>

namespace tapemill {

VideoOutput::VideoOutput(const VideoProfile& profile, AsfWriter& writer, AVRational sourceTimeBase,
                         std::int64_t sourceStart)
    : m_stream(ffmpeg::openVideoEncoder(profile, AsfWriter::kGlobalHeader), writer),
      m_sourceTimeBase(sourceTimeBase),
      m_sourceStart(sourceStart),
      m_maxGap(std::int64_t{kMaxGapSeconds} * profile.frameRateNum / profile.frameRateDen)
{
}

std::int64_t VideoOutput::slotOf(std::int64_t sourcePts) const
{
    return av_rescale_q_rnd(sourcePts - m_sourceStart, m_sourceTimeBase, m_stream.encoder().time_base,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

void VideoOutput::add(ffmpeg::FramePtr picture)
{
    std::int64_t slot = m_nextSlot + (m_pending ? 1 : 0);
    if (picture->pts != AV_NOPTS_VALUE) {
        slot = slotOf(picture->pts);
        if (m_pending && std::abs(slot - m_nextSlot) > m_maxGap) {
            slot = m_nextSlot + 1;
            m_sourceStart = picture->pts - av_rescale_q(slot, m_stream.encoder().time_base, m_sourceTimeBase);
        }
    }
    if (!m_pending)
        m_nextSlot = std::max(m_nextSlot, slot);
    while (m_pending && m_nextSlot < slot)
        sendPending();
    m_pending = std::move(picture);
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
