#include "HalfPicture.h"

#include "FfmpegError.h"

#include <cstdint>

namespace tapemill {

namespace {

// Plain loops that the compiler turns into vector code.
void halvePlane(const std::uint8_t* source, int sourceStride, std::uint8_t* half, int halfStride, int width,
                int height)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = source + std::ptrdiff_t{2} * y * sourceStride;
        const std::uint8_t* bottom = top + sourceStride;
        std::uint8_t* out = half + std::ptrdiff_t{y} * halfStride;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(
                (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
    }
}

} // namespace

bool worthHalving(const AVFrame& picture, int width, int height)
{
    const bool yuv420 = picture.format == AV_PIX_FMT_YUV420P || picture.format == AV_PIX_FMT_YUVJ420P;
    // Multiples of 4 keep every chroma block whole.
    return yuv420 && picture.width % 4 == 0 && picture.height % 4 == 0 && picture.width >= 3 * width
           && picture.height >= 3 * height;
}

void halvePicture(const AVFrame& picture, AVFrame& half)
{
    if (half.format != picture.format || half.width != picture.width / 2 || half.height != picture.height / 2) {
        av_frame_unref(&half);
        half.format = picture.format;
        half.width = picture.width / 2;
        half.height = picture.height / 2;
        ffmpeg::check(av_frame_get_buffer(&half, 0), "allocate a picture");
    }
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        halvePlane(picture.data[plane], picture.linesize[plane], half.data[plane], half.linesize[plane],
                   half.width >> shift, half.height >> shift);
    }
}

} // namespace tapemill
