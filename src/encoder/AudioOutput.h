#pragma once

#include "EncodedStream.h"
#include "EncodingProfile.h"

namespace tapemill {

// The output's audio stream: decoded sound resampled to the session's rate,
// channels and the encoder's sample format, cut into the encoder's frame
// size (2048 samples for WMA2, 1152 for MP3) and encoded.
class AudioOutput {
public:
    AudioOutput(const AudioProfile& profile, AsfWriter& writer, AVRational sourceTimeBase,
                std::int64_t sourceStart);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void add(const AVFrame& decoded);
    // Encodes what is left, padded with silence where the encoder needs
    // whole frames, and drains the encoder.
    void finish();

private:
    void configureResampler(const AVFrame& decoded);
    int alignTo(const AVFrame& decoded);
    void addSilence(std::int64_t samples);
    void resample(const AVFrame* decoded, int dropSamples);
    void encodeBuffered(bool last);

    EncodedStream m_stream;
    const AVRational m_sourceTimeBase;
    const std::int64_t m_sourceStart;
    const int m_frameSize;
    ffmpeg::ResamplerPtr m_resampler;
    // What the resampler was set up for.
    AVChannelLayout m_sourceLayout{};
    int m_sourceFormat = AV_SAMPLE_FMT_NONE;
    int m_sourceRate = 0;
    ffmpeg::AudioFifoPtr m_fifo;
    // The frame handed to the encoder, and the resampler's output.
    ffmpeg::FramePtr m_frame;
    ffmpeg::FramePtr m_scratch;
    std::int64_t m_nextPts = AV_NOPTS_VALUE;
};

} // namespace tapemill
