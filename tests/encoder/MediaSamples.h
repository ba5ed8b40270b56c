#pragma once

#include <QString>
#include <vector>

namespace tapemill::test {

// Short movie files made with the ffmpeg command-line tool, and what
// libavformat reads back from an encoded file.

enum class ClipContent { VideoAndAudio, VideoOnly, AudioOnly };

// Writes an MPEG-2 program stream (720x480 at 29.97 fps, MP2 audio) of the
// given length; throws when ffmpeg fails.
void makeMpeg2Clip(const QString& nativePath, ClipContent content, int seconds);

struct ProbedStream {
    QString codec; // FFmpeg's codec name: "wmv2", "wmav2", "mp3" ...
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    int keyFrames = 0;
};

struct ProbedFile {
    QString format;
    std::vector<ProbedStream> streams;
};

// Reads the file's streams and decodes it through, so that the duration of
// each stream is what its packets cover; throws when it cannot be read.
ProbedFile probeMedia(const QString& nativePath);

} // namespace tapemill::test
