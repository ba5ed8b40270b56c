/*
 * Turns FFmpeg's negative return codes into exceptions that carry the failed step and FFmpeg's own
 * text, and keeps unreadable input apart from other failures.
 */
#include "FfmpegError.h"

#include "Error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tapemill::ffmpeg {

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

int check(int code, const char* step)
{
    // Zero and positive results, such as a stream index of 1, pass through unchanged.
    if (code < 0)
        throw Error(QStringLiteral("%1: %2").arg(QLatin1String(step), errorText(code)));
    return code;
}

int checkInput(int code, const char* step)
{
    switch (code) {
    case AVERROR_INVALIDDATA:
    case AVERROR_EOF:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
        throw UnreadableInput(QStringLiteral("%1: %2").arg(QLatin1String(step), errorText(code)));
    default:
        // Any other negative code, such as an allocation failure, becomes an ordinary Error.
        return check(code, step);
    }
}

} // namespace tapemill::ffmpeg
