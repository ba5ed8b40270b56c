#pragma once

#include "AsfWriter.h"
#include "FfmpegHandles.h"

namespace tapemill {

// An opened encoder and its stream in the output: frames in, packets out to
// the writer.
class EncodedStream {
public:
    EncodedStream(ffmpeg::CodecContextPtr encoder, AsfWriter& writer);

    const AVCodecContext& encoder() const { return *m_encoder; }
    // Encodes a frame whose pts is in the encoder's time base; null drains
    // the encoder at the end.
    void send(const AVFrame* frame);

private:
    ffmpeg::CodecContextPtr m_encoder;
    AsfWriter& m_writer;
    int m_streamIndex;
    ffmpeg::PacketPtr m_packet;
};

} // namespace tapemill
