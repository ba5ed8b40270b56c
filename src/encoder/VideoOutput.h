#pragma once

#include "EncodedStream.h"
#include "EncodingProfile.h"

namespace tapemill {

// The output's video stream: pictures at the session's constant frame rate,
// each picture repeated or dropped as its place on the output's timeline
// asks, then encoded.
class VideoOutput {
public:
    VideoOutput(const VideoProfile& profile, AsfWriter& writer);

    // A scaled picture, shown from outUs (microseconds on the output's
    // timeline) until the next one.
    void add(ffmpeg::FramePtr picture, std::int64_t outUs);
    // Sends the last picture and drains the encoder; throws tapemill::Error
    // when no picture came at all.
    void finish();

    std::int64_t picturesAdded() const { return m_added; }
    std::int64_t picturesSent() const { return m_sent; }
    // The output's time covered by the pictures sent.
    double secondsSent() const;

private:
    std::int64_t slotOf(std::int64_t outUs) const;
    void sendPending();

    EncodedStream m_stream;
    // The latest picture, shown in every slot up to the next picture's.
    ffmpeg::FramePtr m_pending;
    std::int64_t m_pendingUs = 0;
    std::int64_t m_nextSlot = 0;
    std::int64_t m_added = 0;
    std::int64_t m_sent = 0;
};

} // namespace tapemill
