/*
 * Makes test media with the ffmpeg command line and reads media back with libavformat.
 * makeMpeg2Clip and makeH264Clip write clips by building ffmpeg arguments for each ClipContent,
 * and interlacedClipSource gives a progressive source from the same fields as a reference.
 * runFfmpeg runs every command and returns its error output, which measurePsnr parses for the PSNR
 * summary. probeMedia opens a file, takes each stream's codec parameters, then reads every packet
 * to count key frames and bytes and to find where each stream ends.
 */
#include "MediaSamples.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tapemill::test {

namespace {

bool isInterlaced(ClipContent content)
{
    return content == ClipContent::Interlaced || content == ClipContent::InterlacedPal;
}

// PAL uses 720x576 at 50 frames per second and every other kind 720x480 at 60000/1001, twice the
// frame rate wanted, because each source frame becomes one field after interleaving.
QString fieldsSource(ClipContent content, int seconds)
{
    const QString format = content == ClipContent::InterlacedPal ? QStringLiteral("720x576:rate=50")
                                                                  : QStringLiteral("720x480:rate=60000/1001");
    return QStringLiteral("testsrc2=size=%1:duration=%2").arg(format).arg(seconds);
}

} // namespace

void makeMpeg2Clip(const QString& nativePath, ClipContent content, int seconds)
{
    const QString duration = QString::number(seconds);
    // Inputs are added video first, then sound: a video source unless the content is AudioOnly,
    // and a 48 kHz tone unless it is VideoOnly.
    QStringList args{"-y"};
    if (isInterlaced(content))
        args << "-f" << "lavfi" << "-i" << fieldsSource(content, seconds);
    else if (content == ClipContent::DetailAndMotion)
        args << "-f" << "lavfi" << "-i"
             << "mandelbrot=size=720x480:rate=30000/1001:maxiter=128:start_x=-0.743643887037151:"
                "start_y=0.131825904205330:start_scale=0.02:end_scale=0.004:end_pts="
                    + duration + ",noise=alls=6:allf=t,format=yuv420p,trim=duration=" + duration;
    else if (content != ClipContent::AudioOnly)
        args << "-f" << "lavfi" << "-i" << "testsrc2=size=720x480:rate=30000/1001:duration=" + duration;
    if (content != ClipContent::VideoOnly)
        args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=48000:duration=" + duration;
    if (isInterlaced(content))
        args << "-vf" << "tinterlace=interleave_top,setfield=tff" << "-flags" << "+ildct+ilme" << "-top" << "1";
    if (content == ClipContent::GappedAudio)
        args << "-af" << "aselect='lt(mod(t\\,3)\\,2.87)'";
    if (content != ClipContent::AudioOnly)
        args << "-c:v" << "mpeg2video" << "-b:v" << "4M";
    if (content != ClipContent::VideoOnly)
        args << "-c:a" << "mp2" << "-b:a" << "192k" << "-ac" << "2";
    // The vob muxer writes an MPEG program stream.
    args << "-f" << "vob" << nativePath;
    runFfmpeg(args);
}

void makeH264Clip(const QString& nativePath, int seconds)
{
    const QString picture = QStringLiteral("testsrc2=size=1920x1080:rate=30000/1001:duration=%1").arg(seconds);
    runFfmpeg({"-y", "-f", "lavfi", "-i", picture, "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-f",
               "mpegts", nativePath});
}

// Keeps the even-numbered frames of the same field-rate source and sets the rate to 30000/1001;
// for the 60000/1001 source that keeps one frame per output frame.
QStringList interlacedClipSource(ClipContent content, int seconds)
{
    return {"-f", "lavfi", "-i", fieldsSource(content, seconds) + ",select='not(mod(n\\,2))',fps=30000/1001"};
}

QString runFfmpeg(const QStringList& args)
{
    QProcess ffmpeg;
    // -nostats keeps progress lines out of the error output, which callers parse.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostats"} + args);
    // Throws when ffmpeg does not finish within 120 seconds, crashes or exits nonzero, and carries
    // its error output in the message.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    return QString::fromUtf8(ffmpeg.readAllStandardError());
}

Psnr measurePsnr(const QString& encoded, const QStringList& reference, int width, int height)
{
    // Numbered pictures pair up whatever times the two files give them (in
    // one time base: rounded times would pair neighbours).
    const QString filter = QStringLiteral("[1:v]scale=%1:%2:flags=bicubic,settb=1/30,setpts=N[reference];"
                                          "[0:v]settb=1/30,setpts=N[encoded];[encoded][reference]psnr")
                               .arg(width)
                               .arg(height);
    const QString printed = runFfmpeg(QStringList{"-i", encoded} + reference
                                      + QStringList{"-lavfi", filter, "-f", "null", "-"});
    // Takes the first line in the error output that matches; a value such as inf does not match
    // the digit pattern, and the function then throws.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("PSNR y:([0-9.]+) u:([0-9.]+) v:([0-9.]+)")).match(printed);
    if (!match.hasMatch())
        throw std::runtime_error("no PSNR from ffmpeg: " + printed.toStdString());
    return Psnr{match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble()};
}

namespace {

struct InputCloser {
    // avformat_close_input takes a pointer to the pointer, so it is given the address of the
    // deleter's own copy.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

} // namespace

ProbedFile probeMedia(const QString& nativePath)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, nativePath.toUtf8().constData(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + nativePath.toStdString());
    const std::unique_ptr<AVFormatContext, InputCloser> format(opened);
    // Fills in the codec parameters read below; without them width, sample rate and channels may
    // stay unset.
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        throw std::runtime_error("cannot read the streams of " + nativePath.toStdString());

    ProbedFile probed;
    probed.format = QString::fromUtf8(format->iformat->name);
    // One end per stream, in that stream's time base; a stream with no timed packets keeps 0.
    std::vector<std::int64_t> ends(format->nb_streams, 0);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        ProbedStream stream;
        stream.codec = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        stream.width = parameters->width;
        stream.height = parameters->height;
        stream.sampleRate = parameters->sample_rate;
        stream.channels = parameters->ch_layout.nb_channels;
        probed.streams.push_back(stream);
    }
    // A stream lasts from time 0 to the end of its last packet.
    AVPacket* packet = av_packet_alloc();
    // Reads every packet in the file: keyFrames counts packets flagged as key and bytes adds up
    // their sizes.
    while (av_read_frame(format.get(), packet) >= 0) {
        ProbedStream& stream = probed.streams[static_cast<std::size_t>(packet->stream_index)];
        if (packet->flags & AV_PKT_FLAG_KEY)
            ++stream.keyFrames;
        stream.bytes += packet->size;
        // A packet without a pts adds to the counts but not to the end.
        if (packet->pts != AV_NOPTS_VALUE) {
            std::int64_t& end = ends[static_cast<std::size_t>(packet->stream_index)];
            // The end is the latest pts plus duration, measured from time 0, not from the stream's
            // start, so sound that begins at 1 s and lasts 3 s reads as 4 seconds.
            end = std::max(end, packet->pts + packet->duration);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        probed.streams[i].seconds = static_cast<double>(ends[i]) * av_q2d(format->streams[i]->time_base);
    return probed;
}

} // namespace tapemill::test
