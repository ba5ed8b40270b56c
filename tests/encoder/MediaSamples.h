#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tapemill::test {

// Short movie files made with the ffmpeg command-line tool, and what
// libavformat reads back from an encoded file.

// Interlaced: video and audio, the video woven from fields of a 59.94p
// source, top field first (480i). InterlacedPal: the same at 576i, 25
// pictures a second, which the output's 29.97 repeats now and then. GappedAudio: video and audio, the audio
// with a gap of about 0.15 s in its timestamps every 3 s, as after reception
// drop-outs. DetailAndMotion: video and audio, the video a zoom into a
// fractal with film-like grain, fine detail that moves. HighDefinition: see
// makeH264Clip.
enum class ClipContent {
    VideoAndAudio,
    VideoOnly,
    AudioOnly,
    Interlaced,
    InterlacedPal,
    GappedAudio,
    DetailAndMotion,
    HighDefinition
};

// Writes an MPEG-2 program stream (720x480 at 29.97 fps, MP2 audio) of the
// given length; throws when ffmpeg fails.
void makeMpeg2Clip(const QString& nativePath, ClipContent content, int seconds);

// Writes video only, 1920x1080 H.264 at 29.97 fps with B-pictures in an MPEG
// transport stream, as broadcast; throws when ffmpeg fails.
void makeH264Clip(const QString& nativePath, int seconds);

// ffmpeg's input arguments for the pictures an interlaced clip was made
// from, at the instants of its top fields, as 29.97 pictures a second show
// them from the first on.
QStringList interlacedClipSource(ClipContent content, int seconds);

// Runs the ffmpeg command-line tool; throws when it fails. Returns what it
// printed on standard error.
QString runFfmpeg(const QStringList& args);

// Luma and chroma PSNR in dB of an encoded movie against a reference
// (ffmpeg's input arguments), picture by picture in order, the reference
// scaled bicubic to width x height.
struct Psnr {
    double y = 0;
    double u = 0;
    double v = 0;
};
Psnr measurePsnr(const QString& encoded, const QStringList& reference, int width, int height);

struct ProbedStream {
    QString codec; // FFmpeg's codec name: "wmv2", "wmav2", "mp3" ...
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    int keyFrames = 0;
    std::int64_t bytes = 0; // of all its packets
};

struct ProbedFile {
    QString format;
    std::vector<ProbedStream> streams;
};

// Reads the file's streams and decodes it through, so that the duration of
// each stream is what its packets cover; throws when it cannot be read.
ProbedFile probeMedia(const QString& nativePath);

} // namespace tapemill::test
