#pragma once

#include "EncodedStream.h"
#include "EncodingProfile.h"

namespace tapemill {

// The output's video stream: pictures at the session's constant frame rate,
// each source picture repeated or dropped as its time asks, then encoded.
class VideoOutput {
public:
    VideoOutput(const VideoProfile& profile, AsfWriter& writer, AVRational sourceTimeBase,
                std::int64_t sourceStart);

    // A scaled picture whose pts is in the source's time base.
    void add(ffmpeg::FramePtr picture);
    // Sends the last picture and drains the encoder; throws tapemill::Error
    // when no picture came at all.
    void finish();

    std::int64_t picturesSent() const { return m_sent; }
    // The output's time covered by the pictures sent.
    double secondsSent() const;

private:
    std::int64_t slotOf(std::int64_t sourcePts) const;
    void sendPending();

    EncodedStream m_stream;
    const AVRational m_sourceTimeBase;
    std::int64_t m_sourceStart;
    const std::int64_t m_maxGap;
    // The latest picture, shown in every slot up to the next picture's.
    ffmpeg::FramePtr m_pending;
    std::int64_t m_nextSlot = 0;
    std::int64_t m_sent = 0;
};

} // namespace tapemill
