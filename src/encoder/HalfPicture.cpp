/*
 * Halves an 8-bit 4:2:0 picture into a 4:4:4 picture of half the size. Its luma is averaged over
 * 2x2 blocks into the half frame's own buffer, and its chroma planes are borrowed from the source,
 * which gives the scaler a smaller input at large reduction ratios.
 */
#include "HalfPicture.h"

#include "FfmpegError.h"

#include <cstdint>

namespace tapemill {

namespace {

// A plain loop that the compiler turns into vector code.
void halvePlane(const std::uint8_t* source, int sourceStride, std::uint8_t* half, int halfStride, int width,
                int height)
{
    for (int y = 0; y < height; ++y) {
        // Output row y reads source rows 2y and 2y+1. Using ptrdiff_t keeps the offset from
        // overflowing int on tall pictures with wide strides.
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
    // Even sizes make the chroma planes exactly half the size.
    return yuv420 && picture.width % 2 == 0 && picture.height % 2 == 0 && picture.width >= 4 * width
           && picture.height >= 4 * height;
}

void halvePicture(const AVFrame& picture, AVFrame& half)
{
    // Allocated as GRAY8, so only the luma plane gets a buffer, since the chroma is borrowed. A
    // reused frame keeps its buffer while the size is unchanged.
    if (!half.buf[0] || half.width != picture.width / 2 || half.height != picture.height / 2) {
        av_frame_unref(&half);
        half.format = AV_PIX_FMT_GRAY8;
        half.width = picture.width / 2;
        half.height = picture.height / 2;
        ffmpeg::check(av_frame_get_buffer(&half, 0), "allocate a picture");
    }
    halvePlane(picture.data[0], picture.linesize[0], half.data[0], half.linesize[0], half.width, half.height);
    // The format is switched after allocation, which keeps full-range (JPEG) input full-range in
    // the 4:4:4 result.
    half.format = picture.format == AV_PIX_FMT_YUVJ420P ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P;
    for (int plane = 1; plane < 3; ++plane) {
        // These pointers do not reference the source's buffers, so the picture must outlive any
        // use of half.
        half.data[plane] = picture.data[plane];
        half.linesize[plane] = picture.linesize[plane];
    }
}

} // namespace tapemill
