#pragma once

#include "AudioOutput.h"
#include "Timeline.h"
#include "VideoOutput.h"

#include <deque>
#include <optional>

namespace tapemill {

// Hands the decoded pictures and sound to the outputs at the places the
// timeline gives them. A picture waits until a second of sound has come
// after it, so that the timeline can tell by the sound whether a jump of
// the picture's timestamp is a gap or a discontinuity; pictures and sound
// wait for two more of their kind, so that a timestamp out of line can be
// told by those after it.
class TimelineFeed {
public:
    // The outputs must outlive the feed; audio is null without sound.
    TimelineFeed(Timeline& timeline, VideoOutput& video, AudioOutput* audio, AVRational pictureTimeBase,
                 AVRational soundTimeBase);

    // A scaled picture whose pts is in the source's time base.
    void addPicture(ffmpeg::FramePtr picture);
    void addSound(ffmpeg::FramePtr sound);
    // Hands over everything still held.
    void finish();

private:
    struct HeldPicture {
        ffmpeg::FramePtr picture;
        std::optional<std::int64_t> sourceUs;
        double soundBefore; // the sound handed over when it came
    };
    struct HeldSound {
        ffmpeg::FramePtr sound;
        std::optional<std::int64_t> sourceUs;
    };

    void placePictures(bool all);
    void placeSound();

    Timeline& m_timeline;
    VideoOutput& m_video;
    AudioOutput* m_audio;
    const AVRational m_pictureTimeBase;
    const AVRational m_soundTimeBase;
    std::deque<HeldPicture> m_pictures;
    std::deque<HeldSound> m_sound;
    double m_soundSeconds = 0; // handed over so far
};

} // namespace tapemill
