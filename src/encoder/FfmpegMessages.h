#pragma once

#include <QByteArray>
#include <functional>

namespace tapemill {

// FFmpeg's own messages (damaged pictures and the like) go to `sink`, piece
// by piece as FFmpeg writes them, instead of straight to standard error,
// where a console that does not take them would hold up the encoding. The
// sink is called from the encoder's threads.
void routeFfmpegMessages(std::function<void(const QByteArray& text)> sink);

} // namespace tapemill
