/*
 * Pairs an opened encoder with its stream index in the writer. Each send hands one frame, or null
 * to drain, to the encoder, then writes every packet it yields, in the encoder's time base.
 */
#include "EncodedStream.h"

#include "FfmpegError.h"

namespace tapemill {

using ffmpeg::check;

EncodedStream::EncodedStream(ffmpeg::CodecContextPtr encoder, AsfWriter& writer)
    : m_encoder(std::move(encoder)),
      m_writer(writer),
      m_streamIndex(writer.addStream(*m_encoder)),
      m_packet(ffmpeg::makePacket())
{
}

void EncodedStream::send(const AVFrame* frame)
{
    check(avcodec_send_frame(m_encoder.get(), frame), "encode");
    // The same packet is reused for each receive, until EAGAIN (more frames needed) or EOF (fully
    // drained).
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "encode");
        m_writer.write(*m_packet, m_encoder->time_base, m_streamIndex);
    }
}

} // namespace tapemill
