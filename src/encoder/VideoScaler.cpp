#include "VideoScaler.h"

#include "FfmpegError.h"
#include "HalfPicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <array>

namespace tapemill {

using ffmpeg::check;

namespace {

// The lines of a picture as the scaler reads them. A field is every other
// line of each plane (in interlaced 4:2:0 the chroma lines alternate between
// the fields too): the same memory, read with twice the stride.
struct SourceLines {
    std::array<const std::uint8_t*, 4> planes{};
    std::array<int, 4> strides{};
    int height = 0;
};

SourceLines linesOf(const AVFrame& picture, PictureLines lines)
{
    SourceLines source;
    source.height = picture.height;
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(picture.format));
    for (int plane = 0; plane < planes; ++plane) {
        const auto index = static_cast<std::size_t>(plane);
        source.planes[index] = picture.data[plane];
        source.strides[index] = picture.linesize[plane];
    }
    if (lines == PictureLines::All)
        return source;
    const bool bottom = lines == PictureLines::BottomField;
    source.height = (picture.height + (bottom ? 0 : 1)) / 2;
    for (int plane = 0; plane < planes; ++plane) {
        const auto index = static_cast<std::size_t>(plane);
        if (bottom)
            source.planes[index] += source.strides[index];
        source.strides[index] *= 2;
    }
    return source;
}

// A filter that moves the picture by a quarter of a line: the first
// coefficient weighs the line above, the last the line below.
ffmpeg::ScalerVectorPtr quarterLineShift(double above, double below)
{
    ffmpeg::ScalerVectorPtr vector(sws_allocVec(3));
    if (!vector)
        check(AVERROR(ENOMEM), "set up the scaler");
    vector->coeff[0] = above;
    vector->coeff[1] = 0.75;
    vector->coeff[2] = below;
    return vector;
}

} // namespace

VideoScaler::VideoScaler(int width, int height)
    : m_width(width),
      m_height(height),
      m_towardsBottom(quarterLineShift(0, 0.25)),
      m_towardsTop(quarterLineShift(0.25, 0)),
      m_half(ffmpeg::makeFrame())
{
}

ffmpeg::FramePtr VideoScaler::scale(const AVFrame& decoded, PictureLines lines)
{
    const AVFrame* picture = &decoded;
    if (lines == PictureLines::All && worthHalving(decoded, m_width, m_height)) {
        halvePicture(decoded, *m_half);
        picture = m_half.get();
    }
    const SourceLines source = linesOf(*picture, lines);
    // The top field's lines lie a quarter of its line spacing above where
    // the whole picture's scaled lines fall, the bottom field's as much
    // below; in interlaced 4:2:0 the same holds for the chroma lines.
    SwsVector* shift = nullptr;
    if (lines != PictureLines::All)
        shift = lines == PictureLines::TopField ? m_towardsBottom.get() : m_towardsTop.get();
    SwsFilter filter{nullptr, shift, nullptr, shift};
    ffmpeg::ScalerPtr& context = m_contexts[static_cast<std::size_t>(lines)];
    // The cached context is kept while the source size and format stay.
    context.reset(sws_getCachedContext(context.release(), picture->width, source.height,
                                       static_cast<AVPixelFormat>(picture->format), m_width, m_height,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, shift ? &filter : nullptr, nullptr,
                                       nullptr));
    if (!context)
        check(AVERROR(EINVAL), "set up the scaler");
    ffmpeg::FramePtr scaled = ffmpeg::makeFrame();
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = m_width;
    scaled->height = m_height;
    check(av_frame_get_buffer(scaled.get(), 0), "allocate a picture");
    check(sws_scale(context.get(), source.planes.data(), source.strides.data(), 0, source.height, scaled->data,
                    scaled->linesize),
          "scale a picture");
    scaled->pts = decoded.pts;
    return scaled;
}

} // namespace tapemill
