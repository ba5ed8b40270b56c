#pragma once

#include <QString>
#include <cstdint>

namespace tapemill {

// A larger jump of the source's clock is a discontinuity (a cut in the
// recording), not a gap for a still picture or silence to fill: both streams
// go on from where they were.
inline constexpr int kMaxGapSeconds = 10;

// Wave format tags of the audio codecs a session may ask for.
inline constexpr int kWaveFormatMp3 = 85;
inline constexpr int kWaveFormatWma2 = 353;

// The video codecs the encoder writes. Sessions that ask for a later Windows
// Media Video version than FFmpeg can encode get Wmv2.
enum class VideoCodec { Wmv1, Wmv2 };

struct VideoProfile {
    VideoCodec codec = VideoCodec::Wmv2;
    int width = 0;
    int height = 0;
    // Frames per second as a fraction (30000/1001 for 29.97).
    int frameRateNum = 0;
    int frameRateDen = 1;
    // Frames from one key frame to the next.
    int keyFrameInterval = 0;
    std::int64_t bitRate = 0;
};

struct AudioProfile {
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    std::int64_t bitRate = 0;
};

// What a session file asks for: input and output as the Windows paths it
// names, and the settings of the two streams.
struct EncodingProfile {
    QString inputSource;
    QString localFileName;
    AudioProfile audio;
    VideoProfile video;
};

} // namespace tapemill
