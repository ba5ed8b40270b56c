/*
 * Wraps a libavformat ASF output context. The constructor opens the file. addStream is called once
 * for each encoder, then writeHeader, then write for each packet, and finish writes the trailer
 * and closes the file. libavformat needs this order: streams before the header, the header before
 * packets, the trailer last.
 */
#include "AsfWriter.h"

#include "FfmpegError.h"
#include "FileSystemName.h"

namespace tapemill {

using ffmpeg::check;

AsfWriter::AsfWriter(const QString& nativePath)
{
    // The "file:" prefix keeps avio to the local file protocol.
    check(avformat_alloc_output_context2(&m_context, nullptr, "asf", nullptr), "set up the ASF output");
    try {
        check(avio_open(&m_context->pb, (QByteArray("file:") + toFileSystem(nativePath)).constData(), AVIO_FLAG_WRITE),
              "create the output file");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the context is freed here.
        avformat_free_context(m_context);
        throw;
    }
}

AsfWriter::~AsfWriter()
{
    // avio_closep sets pb to null, so after finish this close does nothing.
    avio_closep(&m_context->pb);
    avformat_free_context(m_context);
}

int AsfWriter::addStream(const AVCodecContext& encoder)
{
    AVStream* stream = avformat_new_stream(m_context, nullptr);
    if (!stream)
        check(AVERROR(ENOMEM), "add an output stream");
    check(avcodec_parameters_from_context(stream->codecpar, &encoder), "describe an output stream");
    stream->time_base = encoder.time_base;
    return stream->index;
}

void AsfWriter::writeHeader()
{
    check(avformat_write_header(m_context, nullptr), "write the output's header");
}

void AsfWriter::write(AVPacket& packet, AVRational encoderTimeBase, int streamIndex)
{
    packet.stream_index = streamIndex;
    // The stream's time base can differ from the encoder's once the header is written, so times
    // are rescaled between them.
    av_packet_rescale_ts(&packet, encoderTimeBase, m_context->streams[streamIndex]->time_base);
    check(av_interleaved_write_frame(m_context, &packet), "write the output");
}

void AsfWriter::finish()
{
    check(av_write_trailer(m_context), "write the output's trailer");
    // The trailer must go before the close, or the file is left incomplete.
    check(avio_closep(&m_context->pb), "close the output file");
}

} // namespace tapemill
