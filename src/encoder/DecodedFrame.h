#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

enum class MediaKind { Video, Audio };

// Which lines of a decoded picture make the output picture.
enum class PictureLines { All, TopField, BottomField };

// A decoded frame on its way to the encoding side. A picture is either
// scaled to the output's size already or still to be scaled from its lines.
struct DecodedFrame {
    MediaKind kind = MediaKind::Video;
    ffmpeg::FramePtr frame;
    bool scaled = false;
    PictureLines lines = PictureLines::All;
};

} // namespace tapemill
