#include "VideoScaler.h"

#include "FfmpegError.h"

namespace tapemill {

using ffmpeg::check;

VideoScaler::VideoScaler(int width, int height) : m_width(width), m_height(height)
{
}

ffmpeg::FramePtr VideoScaler::scale(const AVFrame& decoded)
{
    // The cached context is kept while the source size and format stay.
    m_context.reset(sws_getCachedContext(m_context.release(), decoded.width, decoded.height,
                                         static_cast<AVPixelFormat>(decoded.format), m_width, m_height,
                                         AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_context)
        check(AVERROR(EINVAL), "set up the scaler");
    ffmpeg::FramePtr scaled = ffmpeg::makeFrame();
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = m_width;
    scaled->height = m_height;
    check(av_frame_get_buffer(scaled.get(), 0), "allocate a picture");
    check(sws_scale(m_context.get(), decoded.data, decoded.linesize, 0, decoded.height, scaled->data,
                    scaled->linesize),
          "scale a picture");
    scaled->pts = decoded.best_effort_timestamp;
    return scaled;
}

} // namespace tapemill
