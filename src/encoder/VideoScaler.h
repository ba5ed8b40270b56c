#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

// Scales decoded pictures to the output size in YUV 4:2:0.
class VideoScaler {
public:
    VideoScaler(int width, int height);

    // A new frame holding the scaled picture, with the source's pts and no
    // other properties of the source frame (a source picture type would
    // force key frames on the encoder).
    ffmpeg::FramePtr scale(const AVFrame& decoded);

private:
    const int m_width;
    const int m_height;
    ffmpeg::ScalerPtr m_context;
    // The last picture halved before scaling.
    ffmpeg::FramePtr m_half;
};

} // namespace tapemill
