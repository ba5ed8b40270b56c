#include "EncoderSetup.h"

#include "Error.h"
#include "FfmpegError.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <climits>

namespace tapemill::ffmpeg {

namespace {

CodecContextPtr allocateContext(const AVCodec* codec, const char* kind)
{
    if (!codec)
        throw Error(QStringLiteral("no %1 encoder for this session").arg(QLatin1String(kind)));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        check(AVERROR(ENOMEM), "allocate an encoder");
    return context;
}

AVSampleFormat sampleFormatFor(const AVCodec& codec)
{
    // Planar float is what the resampler gives cheapest and what wmav2 takes.
    if (!codec.sample_fmts)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* format = codec.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_FLTP)
            return *format;
    }
    return codec.sample_fmts[0];
}

} // namespace

const AVCodec* findVideoEncoder(VideoCodec codec)
{
    return avcodec_find_encoder_by_name(codec == VideoCodec::Wmv1 ? "wmv1" : "wmv2");
}

const AVCodec* findAudioEncoder(int formatTag)
{
    if (formatTag == kWaveFormatWma2)
        return avcodec_find_encoder_by_name("wmav2");
    if (formatTag == kWaveFormatMp3) {
        const AVCodec* lame = avcodec_find_encoder_by_name("libmp3lame");
        return lame ? lame : avcodec_find_encoder(AV_CODEC_ID_MP3);
    }
    return nullptr;
}

CodecContextPtr openVideoEncoder(const VideoProfile& profile, bool globalHeader)
{
    const AVCodec* codec = findVideoEncoder(profile.codec);
    CodecContextPtr context = allocateContext(codec, "video");
    context->width = profile.width;
    context->height = profile.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->framerate = AVRational{profile.frameRateNum, profile.frameRateDen};
    context->time_base = av_inv_q(context->framerate);
    context->gop_size = profile.keyFrameInterval;
    context->max_b_frames = 0;
    context->bit_rate = profile.bitRate;
    // The default tolerance (4 Mbit) lets the rate drift 6 % and more over
    // the target on detailed pictures. Four seconds' worth keeps it within
    // some 1-2 % over a recording; one second's worth, within 1 %, starves
    // pictures with detail and motion (0.9 dB of luma lost at equal size).
    context->bit_rate_tolerance = static_cast<int>(std::min<std::int64_t>(4 * profile.bitRate, INT_MAX));
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Weighing the zero vector for each macroblock as well costs next to
    // nothing and gains some hundredths of a dB of luma on moving pictures.
    check(av_opt_set(context->priv_data, "mpv_flags", "+mv0", 0), "set up the video encoder");
    check(avcodec_open2(context.get(), codec, nullptr), "open the video encoder");
    return context;
}

CodecContextPtr openAudioEncoder(const AudioProfile& profile, bool globalHeader)
{
    const AVCodec* codec = findAudioEncoder(profile.formatTag);
    CodecContextPtr context = allocateContext(codec, "audio");
    context->sample_fmt = sampleFormatFor(*codec);
    context->sample_rate = profile.sampleRate;
    av_channel_layout_default(&context->ch_layout, profile.channels);
    context->bit_rate = profile.bitRate;
    context->time_base = AVRational{1, profile.sampleRate};
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(context.get(), codec, nullptr), "open the audio encoder");
    return context;
}

} // namespace tapemill::ffmpeg
