#pragma once

#include "EncodedStream.h"
#include "EncodingProfile.h"

#include <optional>

namespace tapemill {

// The output's audio stream: decoded sound resampled to the session's rate,
// channels and the encoder's sample format, cut into the encoder's frame
// size (2048 samples for WMA2, 1152 for MP3) and encoded.
class AudioOutput {
public:
    AudioOutput(const AudioProfile& profile, AsfWriter& writer);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // A decoded frame, to begin at outUs (microseconds on the output's
    // timeline). A frame that cannot be sound (no samples, settings no
    // resampler takes) is counted and left out.
    void add(const AVFrame& decoded, std::int64_t outUs);
    // Where the sound handed over so far ends on the output's timeline;
    // none before the first frame.
    std::optional<std::int64_t> endUs() const;
    // Encodes what is left, padded with silence where the encoder needs
    // whole frames, and drains the encoder.
    void finish();

    double decodedSeconds() const { return m_decodedSeconds; }
    // The output's sound, with the silence that fills gaps and without the
    // padding of the last frame.
    double writtenSeconds() const { return static_cast<double>(m_samplesSent) / m_stream.encoder().sample_rate; }
    std::int64_t framesRefused() const { return m_framesRefused; }
    // Samples of damaged sound (no numbers, far beyond full scale) clipped.
    std::int64_t samplesRepaired() const { return m_samplesRepaired; }

private:
    static bool isUsable(const AVFrame& decoded);
    bool configureResampler(const AVFrame& decoded);
    int alignTo(std::int64_t outUs);
    // The output sample the next sound goes to.
    std::int64_t queuedUntil() const;
    void addSilence(std::int64_t samples);
    void resample(const AVFrame* decoded, int dropSamples);
    void encodeBuffered(bool last);

    EncodedStream m_stream;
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
    double m_decodedSeconds = 0;
    std::int64_t m_samplesSent = 0;
    std::int64_t m_framesRefused = 0;
    std::int64_t m_samplesRepaired = 0;
};

} // namespace tapemill
