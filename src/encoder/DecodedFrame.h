#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

enum class MediaKind { Video, Audio };

// A frame as the decoder gave it, on its way to the encoding side.
struct DecodedFrame {
    MediaKind kind = MediaKind::Video;
    ffmpeg::FramePtr frame;
};

} // namespace tapemill
