#include "AudioOutput.h"

#include "EncoderSetup.h"
#include "FfmpegError.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tapemill {

using ffmpeg::check;

namespace {

// Encoders that take frames of any size ask for none.
constexpr int kVariableFrameSize = 1024;

// A smaller difference between the sound's timestamps and the sound so far
// is jitter of the recording's clock, left as it is.
constexpr int kSyncToleranceMs = 20;

// Damaged sound decodes to samples far out of range, even to NaN and
// infinities, which the WMA encoder refuses. Float samples are clipped to
// full scale (no output sound goes beyond it anyway). Counts the samples no
// undamaged sound has: those that were no numbers or far beyond full scale.
template <typename Sample>
std::int64_t clipSamples(Sample* samples, int count)
{
    constexpr Sample kFarBeyond = 2;
    std::int64_t garbage = 0;
    for (int i = 0; i < count; ++i) {
        Sample& sample = samples[i];
        if (sample >= Sample(-1) && sample <= Sample(1))
            continue;
        garbage += std::isnan(sample) || std::abs(sample) > kFarBeyond ? 1 : 0;
        sample = std::isnan(sample) ? Sample(0) : std::clamp(sample, Sample(-1), Sample(1));
    }
    return garbage;
}

std::int64_t repairSamples(AVSampleFormat format, void* samples, int count)
{
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: return clipSamples(static_cast<float*>(samples), count);
    case AV_SAMPLE_FMT_DBL: return clipSamples(static_cast<double*>(samples), count);
    default: return 0; // the resampler clips integer samples itself
    }
}

int frameSizeOf(const AVCodecContext& encoder)
{
    return encoder.frame_size > 0 ? encoder.frame_size : kVariableFrameSize;
}

// A decoder may leave the channel order open; the resampler needs one.
AVChannelLayout knownLayout(const AVChannelLayout& layout)
{
    AVChannelLayout known{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&known, layout.nb_channels);
    else
        check(av_channel_layout_copy(&known, &layout), "copy a channel layout");
    return known;
}

} // namespace

AudioOutput::AudioOutput(const AudioProfile& profile, AsfWriter& writer)
    : m_stream(ffmpeg::openAudioEncoder(profile, AsfWriter::kGlobalHeader), writer),
      m_frameSize(frameSizeOf(m_stream.encoder())),
      m_fifo(av_audio_fifo_alloc(m_stream.encoder().sample_fmt, m_stream.encoder().ch_layout.nb_channels,
                                 m_frameSize * 2)),
      m_frame(ffmpeg::makeFrame()),
      m_scratch(ffmpeg::makeFrame())
{
    if (!m_fifo)
        check(AVERROR(ENOMEM), "allocate the audio buffer");
    const AVCodecContext& encoder = m_stream.encoder();
    m_frame->format = encoder.sample_fmt;
    m_frame->sample_rate = encoder.sample_rate;
    m_frame->nb_samples = m_frameSize;
    check(av_channel_layout_copy(&m_frame->ch_layout, &encoder.ch_layout), "set up an audio frame");
    check(av_frame_get_buffer(m_frame.get(), 0), "allocate an audio frame");
}

AudioOutput::~AudioOutput()
{
    av_channel_layout_uninit(&m_sourceLayout);
}

void AudioOutput::add(const AVFrame& decoded, std::int64_t outUs)
{
    if (!isUsable(decoded) || !configureResampler(decoded)) {
        ++m_framesRefused;
        return;
    }
    m_decodedSeconds += static_cast<double>(decoded.nb_samples) / decoded.sample_rate;
    resample(&decoded, alignTo(outUs));
    encodeBuffered(false);
}

std::int64_t AudioOutput::queuedUntil() const
{
    const int rate = m_stream.encoder().sample_rate;
    return m_nextPts + av_audio_fifo_size(m_fifo.get()) + (m_resampler ? swr_get_delay(m_resampler.get(), rate) : 0);
}

std::optional<std::int64_t> AudioOutput::endUs() const
{
    if (m_nextPts == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(queuedUntil(), m_stream.encoder().time_base, AV_TIME_BASE_Q);
}

// A decoder that lost its way may hand over a frame without sound or with
// settings no resampler takes.
bool AudioOutput::isUsable(const AVFrame& decoded)
{
    return decoded.nb_samples > 0 && decoded.sample_rate > 0 && decoded.ch_layout.nb_channels > 0 && decoded.format >= 0
           && decoded.format < AV_SAMPLE_FMT_NB;
}

// The sound goes where the timeline puts it: a gap before it (a reception
// drop-out) is filled with silence and an overlap with the sound before is
// dropped, so that the sound stays in step with the pictures. Gives the
// resampled samples of the frame to drop.
int AudioOutput::alignTo(std::int64_t outUs)
{
    const std::int64_t due = av_rescale_q(outUs, AV_TIME_BASE_Q, m_stream.encoder().time_base);
    if (m_nextPts == AV_NOPTS_VALUE) {
        // Sound that begins before the first picture is cut to it.
        m_nextPts = std::max<std::int64_t>(0, due);
        return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(0, -due), INT_MAX));
    }
    const int rate = m_stream.encoder().sample_rate;
    const std::int64_t drift = due - queuedUntil();
    const std::int64_t tolerance = rate * kSyncToleranceMs / 1000;
    if (std::abs(drift) <= tolerance || std::abs(drift) > std::int64_t{kMaxGapSeconds} * rate)
        return 0;
    if (drift > 0) {
        addSilence(drift);
        return 0;
    }
    return static_cast<int>(std::min<std::int64_t>(-drift, INT_MAX));
}

void AudioOutput::addSilence(std::int64_t samples)
{
    while (samples > 0) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(samples, m_frameSize));
        check(av_frame_make_writable(m_frame.get()), "prepare an audio frame");
        check(av_samples_set_silence(m_frame->extended_data, 0, chunk, m_frame->ch_layout.nb_channels,
                                     static_cast<AVSampleFormat>(m_frame->format)),
              "make silence");
        if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), chunk) < chunk)
            check(AVERROR(ENOMEM), "buffer the audio");
        samples -= chunk;
    }
}

bool AudioOutput::configureResampler(const AVFrame& decoded)
{
    if (m_resampler && decoded.format == m_sourceFormat && decoded.sample_rate == m_sourceRate
        && av_channel_layout_compare(&decoded.ch_layout, &m_sourceLayout) == 0)
        return true;
    if (m_resampler)
        resample(nullptr, 0); // what the old settings still hold
    m_resampler.reset();
    av_channel_layout_uninit(&m_sourceLayout);
    check(av_channel_layout_copy(&m_sourceLayout, &decoded.ch_layout), "copy a channel layout");
    m_sourceFormat = decoded.format;
    m_sourceRate = decoded.sample_rate;

    const AVCodecContext& encoder = m_stream.encoder();
    AVChannelLayout sourceLayout = knownLayout(decoded.ch_layout);
    SwrContext* resampler = nullptr;
    const int allocated = swr_alloc_set_opts2(&resampler, &m_frame->ch_layout, encoder.sample_fmt,
                                              encoder.sample_rate, &sourceLayout,
                                              static_cast<AVSampleFormat>(decoded.format), decoded.sample_rate,
                                              0, nullptr);
    av_channel_layout_uninit(&sourceLayout);
    m_resampler.reset(resampler);
    if (allocated < 0 || swr_init(m_resampler.get()) < 0) {
        m_resampler.reset(); // set up anew for the next frame
        return false;
    }
    return true;
}

void AudioOutput::resample(const AVFrame* decoded, int dropSamples)
{
    const int inputSamples = decoded ? decoded->nb_samples : 0;
    const int room = check(swr_get_out_samples(m_resampler.get(), inputSamples), "resample the audio");
    if (room == 0)
        return;
    if (m_scratch->nb_samples < room) {
        av_frame_unref(m_scratch.get());
        m_scratch->format = m_frame->format;
        m_scratch->nb_samples = room;
        check(av_channel_layout_copy(&m_scratch->ch_layout, &m_frame->ch_layout), "set up an audio frame");
        check(av_frame_get_buffer(m_scratch.get(), 0), "allocate an audio frame");
    }
    const int converted = check(swr_convert(m_resampler.get(), m_scratch->extended_data, room,
                                            decoded ? const_cast<const std::uint8_t**>(decoded->extended_data)
                                                    : nullptr,
                                            inputSamples),
                                "resample the audio");
    const int dropped = std::min(dropSamples, std::max(converted, 0));
    const int kept = converted - dropped;
    if (kept <= 0)
        return;
    void* data[AV_NUM_DATA_POINTERS] = {};
    const int planes = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(m_scratch->format))
        ? m_scratch->ch_layout.nb_channels
        : 1;
    const int samplesPerPlane = planes == 1 ? m_scratch->ch_layout.nb_channels : 1;
    const int bytesPerSample =
        av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_scratch->format)) * samplesPerPlane;
    for (int plane = 0; plane < planes; ++plane) {
        data[plane] = m_scratch->extended_data[plane] + std::size_t(dropped) * std::size_t(bytesPerSample);
        m_samplesRepaired +=
            repairSamples(static_cast<AVSampleFormat>(m_scratch->format), data[plane], kept * samplesPerPlane);
    }
    if (av_audio_fifo_write(m_fifo.get(), data, kept) < kept)
        check(AVERROR(ENOMEM), "buffer the audio");
}

void AudioOutput::encodeBuffered(bool last)
{
    const bool smallLastFrame = m_stream.encoder().codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    while (av_audio_fifo_size(m_fifo.get()) >= m_frameSize || (last && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int samples = std::min(m_frameSize, av_audio_fifo_size(m_fifo.get()));
        // The encoder may still hold the previous frame's buffer.
        check(av_frame_make_writable(m_frame.get()), "prepare an audio frame");
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), samples) < samples)
            check(AVERROR_BUG, "take audio from the buffer");
        m_frame->nb_samples = m_frameSize;
        if (samples < m_frameSize) {
            if (smallLastFrame)
                m_frame->nb_samples = samples;
            else
                check(av_samples_set_silence(m_frame->extended_data, samples, m_frameSize - samples,
                                             m_frame->ch_layout.nb_channels,
                                             static_cast<AVSampleFormat>(m_frame->format)),
                      "pad the last audio frame");
        }
        m_frame->pts = m_nextPts;
        m_nextPts += samples;
        m_samplesSent += samples;
        m_stream.send(m_frame.get());
    }
}

void AudioOutput::finish()
{
    if (m_resampler)
        resample(nullptr, 0);
    encodeBuffered(true);
    m_stream.send(nullptr);
}

} // namespace tapemill
