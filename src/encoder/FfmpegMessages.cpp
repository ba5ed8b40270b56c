#include "FfmpegMessages.h"

extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cstdarg>

namespace tapemill {

namespace {

std::function<void(const QByteArray&)> g_sink;

void toSink(void* context, int level, const char* format, va_list arguments)
{
    if (level > av_log_get_level())
        return;
    // Whether the next piece begins a line, and so gets the context's name.
    thread_local int printPrefix = 1;
    std::array<char, 1024> line{};
    av_log_format_line2(context, level, format, arguments, line.data(), int(line.size()), &printPrefix);
    g_sink(QByteArray(line.data()));
}

} // namespace

void routeFfmpegMessages(std::function<void(const QByteArray& text)> sink)
{
    g_sink = std::move(sink);
    av_log_set_callback(toSink);
}

} // namespace tapemill
