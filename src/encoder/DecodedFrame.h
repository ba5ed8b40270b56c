#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

enum class MediaKind { Video, Audio };

// A decoded frame on its way to the encoding side; a picture is either
// scaled to the output's size already or still at the source's.
struct DecodedFrame {
    MediaKind kind = MediaKind::Video;
    ffmpeg::FramePtr frame;
    bool scaled = false;
};

} // namespace tapemill
