/*
 * Converts each decoded picture into a new YUV 4:2:0 frame of the output size. It halves the
 * picture first when worthHalving asks for it, and it reuses one swscale context across calls,
 * rebuilt only when the input's size or format changes.
 */
#include "VideoScaler.h"

#include "FfmpegError.h"
#include "HalfPicture.h"

namespace tapemill {

using ffmpeg::check;

VideoScaler::VideoScaler(int width, int height) : m_width(width), m_height(height), m_half(ffmpeg::makeFrame())
{
}

ffmpeg::FramePtr VideoScaler::scale(const AVFrame& decoded)
{
    const AVFrame* picture = &decoded;
    if (worthHalving(decoded, m_width, m_height)) {
        // m_half is reused on every call, so the halved picture is valid only until the next
        // scale.
        halvePicture(decoded, *m_half);
        picture = m_half.get();
    }
    // The cached context is kept while the source size and format stay.
    m_context.reset(sws_getCachedContext(m_context.release(), picture->width, picture->height,
                                         static_cast<AVPixelFormat>(picture->format), m_width, m_height,
                                         AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    // A null context is turned into an error through check, as EINVAL.
    if (!m_context)
        check(AVERROR(EINVAL), "set up the scaler");
    ffmpeg::FramePtr scaled = ffmpeg::makeFrame();
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = m_width;
    scaled->height = m_height;
    check(av_frame_get_buffer(scaled.get(), 0), "allocate a picture");
    // The scaler reads the halved picture when there is one, so its height, not the decoded one,
    // bounds the slice.
    check(sws_scale(m_context.get(), picture->data, picture->linesize, 0, picture->height, scaled->data,
                    scaled->linesize),
          "scale a picture");
    scaled->pts = decoded.pts;
    return scaled;
}

} // namespace tapemill
