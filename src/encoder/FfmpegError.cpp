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
    if (code < 0)
        throw Error(QStringLiteral("%1: %2").arg(QLatin1String(step), errorText(code)));
    return code;
}

} // namespace tapemill::ffmpeg
