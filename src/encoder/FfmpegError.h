#pragma once

#include <QString>

namespace tapemill::ffmpeg {

// The text FFmpeg gives for an error code.
QString errorText(int code);

// Throws tapemill::Error naming the step when an FFmpeg call returned an
// error (a negative code); returns the code otherwise.
int check(int code, const char* step);

// The same for a step on the input, where the codes that say the data is no
// movie FFmpeg can read throw tapemill::UnreadableInput.
int checkInput(int code, const char* step);

} // namespace tapemill::ffmpeg
