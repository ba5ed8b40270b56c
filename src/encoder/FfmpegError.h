#pragma once

#include <QString>

namespace tapemill::ffmpeg {

// The text FFmpeg gives for an error code.
QString errorText(int code);

// Throws tapemill::Error naming the step when an FFmpeg call returned an
// error (a negative code); returns the code otherwise.
int check(int code, const char* step);

} // namespace tapemill::ffmpeg
