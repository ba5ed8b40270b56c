#include "MediaInput.h"

#include "Error.h"
#include "FfmpegError.h"
#include "FileSystemName.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <QStringList>
#include <algorithm>

namespace tapemill {

using ffmpeg::check;
using ffmpeg::checkInput;

namespace {

// Frame threads wait for the rows of the pictures they predict from and
// hand their pictures over in order. With FFmpeg's own count (one more than
// the cores) the cores idle a fifth of the time on 1080p H.264; two per core
// keep them busier for some 8 MB more memory per thread at 1080p (three per
// core took HEVC 1080p to 1.2 times the command line's memory). Above 1080p
// each thread holds pictures of 12 MB and more: there FFmpeg's own count
// keeps the memory near the command line's. FFmpeg itself goes no higher
// than 16.
int decoderThreads(const AVCodecParameters& picture)
{
    constexpr std::int64_t kFullHdPixels = 1920 * 1088;
    if (std::int64_t{picture.width} * picture.height > kFullHdPixels)
        return std::min(av_cpu_count() + 1, 16);
    return std::min(2 * av_cpu_count(), 16);
}

} // namespace

MediaInput::MediaInput(const QString& nativePath, int outputWidth, int outputHeight, std::stop_token stop)
    : m_stop(std::move(stop)),
      m_format(openInput(nativePath)),
      m_video(openVideoDecoder(outputWidth, outputHeight)),
      m_audio(openAudioDecoder())
{
    discardUnusedStreams();
}

int MediaInput::interrupted(void* self)
{
    return static_cast<const MediaInput*>(self)->m_stop.stop_requested() ? 1 : 0;
}

ffmpeg::InputFormatPtr MediaInput::openInput(const QString& nativePath)
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        check(AVERROR(ENOMEM), "allocate the input");
    context->interrupt_callback = AVIOInterruptCB{&MediaInput::interrupted, this};
    // "file:" and the whitelist keep a name such as "http:..." or a playlist
    // inside the file from reaching anything but local files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&context, (QByteArray("file:") + toFileSystem(nativePath)).constData(), nullptr, &options);
    av_dict_free(&options);
    checkInput(opened, "open the input");
    ffmpeg::InputFormatPtr format(context);
    checkInput(avformat_find_stream_info(format.get(), nullptr), "read the input's streams");
    return format;
}

MediaInput::Decoder MediaInput::openVideoDecoder(int outputWidth, int outputHeight) const
{
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index == AVERROR_STREAM_NOT_FOUND
        || (index >= 0 && (m_format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)))
        throw UnreadableInput(QStringLiteral("the input has no video"));
    checkInput(index, "find the input's video");
    const AVCodecParameters& picture = *m_format->streams[index]->codecpar;
    const bool halvedAtLeast = picture.width >= 2 * outputWidth && picture.height >= 2 * outputHeight;
    return openDecoder(MediaKind::Video, index, codec, halvedAtLeast ? AVDISCARD_BIDIR : AVDISCARD_DEFAULT);
}

// A broadcast recording may carry several sound streams (other languages,
// audio description): of those of the video's programme that can be
// decoded, the one the container marks as the default, else the first.
std::optional<MediaInput::Decoder> MediaInput::openAudioDecoder() const
{
    const AVProgram* program = av_find_program_from_stream(m_format.get(), nullptr, m_video.streamIndex);
    const unsigned count = program ? program->nb_stream_indexes : m_format->nb_streams;
    int chosen = -1;
    for (unsigned i = 0; i < count; ++i) {
        const int index = program ? int(program->stream_index[i]) : int(i);
        const AVStream* stream = m_format->streams[index];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || !avcodec_find_decoder(stream->codecpar->codec_id))
            continue;
        if (stream->disposition & AV_DISPOSITION_DEFAULT) {
            chosen = index;
            break;
        }
        if (chosen < 0)
            chosen = index;
    }
    if (chosen < 0)
        return std::nullopt;
    return openDecoder(MediaKind::Audio, chosen, avcodec_find_decoder(m_format->streams[chosen]->codecpar->codec_id),
                       AVDISCARD_DEFAULT);
}

// The demuxer drops what no decoder takes (other sound, subtitles, data).
void MediaInput::discardUnusedStreams()
{
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const int index = int(i);
        if (index != m_video.streamIndex && !(m_audio && index == m_audio->streamIndex))
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
}

MediaInput::Decoder MediaInput::openDecoder(MediaKind kind, int streamIndex, const AVCodec* codec,
                                            AVDiscard skipLoopFilter) const
{
    const AVStream* stream = m_format->streams[streamIndex];
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        check(AVERROR(ENOMEM), "allocate a decoder");
    check(avcodec_parameters_to_context(context.get(), stream->codecpar), "set up a decoder");
    context->pkt_timebase = stream->time_base;
    context->thread_count = decoderThreads(*stream->codecpar);
    // Frame threads where the decoder has them (H.264, HEVC): they keep a
    // large picture's decoding ahead of the encoder. MPEG-2 has none, and
    // gets slice threads instead of one thread for all.
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->skip_loop_filter = skipLoopFilter;
    checkInput(avcodec_open2(context.get(), codec, nullptr), "open a decoder");
    return Decoder{kind, streamIndex, std::move(context)};
}

AVRational MediaInput::timeBase(MediaKind kind) const
{
    const int index = kind == MediaKind::Video ? m_video.streamIndex : m_audio->streamIndex;
    return m_format->streams[index]->time_base;
}

std::int64_t MediaInput::startUs() const
{
    const AVStream& video = *m_format->streams[m_video.streamIndex];
    if (video.start_time != AV_NOPTS_VALUE)
        return av_rescale_q(video.start_time, video.time_base, AV_TIME_BASE_Q);
    if (m_format->start_time == AV_NOPTS_VALUE)
        return 0;
    return m_format->start_time;
}

std::int64_t MediaInput::pictureUs() const
{
    constexpr std::int64_t kPalPictureUs = 40000;
    AVStream* video = m_format->streams[m_video.streamIndex];
    const AVRational rate = av_guess_frame_rate(m_format.get(), video, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return kPalPictureUs;
    return av_rescale(AV_TIME_BASE, rate.den, rate.num);
}

bool MediaInput::hasDiscontinuities() const
{
    return (m_format->iformat->flags & AVFMT_TS_DISCONT) != 0;
}

std::int64_t MediaInput::picturePixels() const
{
    const AVCodecParameters& picture = *m_format->streams[m_video.streamIndex]->codecpar;
    return std::int64_t{picture.width} * picture.height;
}

AVFieldOrder MediaInput::fieldOrder() const
{
    return m_format->streams[m_video.streamIndex]->codecpar->field_order;
}

double MediaInput::durationSeconds() const
{
    if (m_format->duration == AV_NOPTS_VALUE || m_format->duration < 0)
        return 0;
    return static_cast<double>(m_format->duration) / AV_TIME_BASE;
}

MediaInput::Decoder* MediaInput::decoderOf(int streamIndex)
{
    if (streamIndex == m_video.streamIndex)
        return &m_video;
    if (m_audio && streamIndex == m_audio->streamIndex)
        return &*m_audio;
    return nullptr;
}

bool MediaInput::decode(const FrameSink& sink)
{
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    while (!m_stop.stop_requested()) {
        const int read = av_read_frame(m_format.get(), packet.get());
        if (read == AVERROR_EXIT)
            return false; // interrupted by a stop
        throwOnReadFailure();
        if (read == AVERROR_EOF) {
            m_readToEnd = true;
            break;
        }
        if (read < 0) {
            if (!readOnAfter(read))
                break;
            continue;
        }
        Decoder* decoder = decoderOf(packet->stream_index);
        const bool goOn = !decoder || decodePacket(*decoder, packet.get(), sink);
        av_packet_unref(packet.get());
        if (!goOn)
            return false;
    }
    if (m_stop.stop_requested() || !decodePacket(m_video, nullptr, sink))
        return false;
    return !m_audio || decodePacket(*m_audio, nullptr, sink);
}

// A failure of the file itself (an I/O error of the disk or the network) is
// no damage of the recording: reading it again may well succeed.
void MediaInput::throwOnReadFailure() const
{
    const AVIOContext* file = m_format->pb;
    if (file && file->error < 0 && file->error != AVERROR_EOF && file->error != AVERROR_EXIT)
        ffmpeg::check(file->error, "read the input");
}

// The demuxer's complaints about the data (no sync found within its resync
// range, which it reports as EAGAIN; a damaged header) are read past, as
// long as reading moves on.
bool MediaInput::readOnAfter(int failure)
{
    constexpr int kFailuresInPlace = 64;
    m_readFailures.add(
        QStringLiteral("%1: %2").arg(QString::fromUtf8(m_format->iformat->name), ffmpeg::errorText(failure)));
    const std::int64_t position = avio_tell(m_format->pb);
    if (position != m_failedAt) {
        m_failedAt = position;
        m_failuresInPlace = 0;
    }
    return ++m_failuresInPlace <= kFailuresInPlace;
}

bool MediaInput::decodePacket(Decoder& decoder, const AVPacket* packet, const FrameSink& sink)
{
    int sent = avcodec_send_packet(decoder.context.get(), packet);
    if (sent == AVERROR(EAGAIN)) { // it has frames to hand over first
        if (!receiveFrames(decoder, sink))
            return false;
        sent = avcodec_send_packet(decoder.context.get(), packet);
    }
    if (sent < 0 && sent != AVERROR_EOF)
        refuse(decoder, sent);
    if (decoder.kind == MediaKind::Video && packet && m_pictures == 0) {
        // A recording whose first minutes give no picture holds none that
        // the decoder can find: it is not read to its end for nothing.
        constexpr std::int64_t kPacketsWithoutPicture = 3000;
        if (++m_videoPacketsBeforePicture > kPacketsWithoutPicture)
            throw UnreadableInput(QStringLiteral("no picture could be decoded from the first %1 video packets")
                                      .arg(kPacketsWithoutPicture));
    }
    return receiveFrames(decoder, sink);
}

// A frame the decoder refuses is skipped: the next one may well decode.
// Refusals in a row without end mean a decoder that has given up.
bool MediaInput::receiveFrames(Decoder& decoder, const FrameSink& sink)
{
    constexpr int kRefusalsInARow = 32;
    int refusals = 0;
    for (;;) {
        ffmpeg::FramePtr frame = ffmpeg::makeFrame();
        const int received = avcodec_receive_frame(decoder.context.get(), frame.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            refuse(decoder, received);
            if (++refusals >= kRefusalsInARow)
                return true;
            continue;
        }
        refusals = 0;
        if (decoder.kind == MediaKind::Video)
            ++m_pictures;
        if (!sink(DecodedFrame{decoder.kind, std::move(frame)}))
            return false;
    }
}

void MediaInput::refuse(const Decoder& decoder, int failure)
{
    // Whatever the code (the AC-3 and AAC decoders' lost sync, H.264's -1, a
    // damaged size that asks for too much memory): one damaged packet.
    ++m_packetsSkipped;
    m_refusals.add(
        QStringLiteral("%1: %2").arg(QString::fromUtf8(decoder.context->codec->name), ffmpeg::errorText(failure)));
}

MediaInput::Damage MediaInput::damage() const
{
    QStringList parts;
    if (!m_refusals.isEmpty())
        parts << QStringLiteral("refused by the decoders: %1").arg(m_refusals.summary());
    if (!m_readFailures.isEmpty())
        parts << QStringLiteral("read past: %1").arg(m_readFailures.summary());
    return Damage{m_packetsSkipped, m_readToEnd, parts.join(QStringLiteral("; "))};
}

} // namespace tapemill
