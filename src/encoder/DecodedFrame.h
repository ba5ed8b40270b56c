#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

enum class MediaKind { Video, Audio };

// A decoded frame on its way to the encoding side; pictures are already
// scaled to the output's size.
struct DecodedFrame {
    MediaKind kind = MediaKind::Video;
    ffmpeg::FramePtr frame;
};

} // namespace tapemill
