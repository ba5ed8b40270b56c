#pragma once

#include "DecodedFrame.h"

#include <array>

namespace tapemill {

// Scales decoded pictures to the output size in YUV 4:2:0.
class VideoScaler {
public:
    VideoScaler(int width, int height);

    // A new frame holding the scaled picture, with the source's pts and no
    // other properties of the source frame (a source picture type would
    // force key frames on the encoder).
    ffmpeg::FramePtr scale(const AVFrame& decoded, PictureLines lines = PictureLines::All);

private:
    const int m_width;
    const int m_height;
    // A quarter line up or down: the place of each field's lines in the
    // whole picture.
    ffmpeg::ScalerVectorPtr m_towardsBottom;
    ffmpeg::ScalerVectorPtr m_towardsTop;
    // One context for each kind of lines, so that a source that mixes them
    // costs no new set-up per picture.
    std::array<ffmpeg::ScalerPtr, 3> m_contexts;
    // The last picture halved before scaling.
    ffmpeg::FramePtr m_half;
};

} // namespace tapemill
