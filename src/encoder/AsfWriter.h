#pragma once

#include "FfmpegHandles.h"

#include <QString>

namespace tapemill {

// The ASF output file: streams, header, interleaved packets and trailer.
class AsfWriter {
public:
    // Creates the file (through the file protocol only).
    explicit AsfWriter(const QString& nativePath);
    ~AsfWriter();
    AsfWriter(const AsfWriter&) = delete;
    AsfWriter& operator=(const AsfWriter&) = delete;

    // ASF keeps the codecs' headers in its own header.
    static constexpr bool kGlobalHeader = true;

    // Adds a stream for an opened encoder; returns the stream's index.
    int addStream(const AVCodecContext& encoder);
    void writeHeader();
    // Writes a packet whose times are in the encoder's time base.
    void write(AVPacket& packet, AVRational encoderTimeBase, int streamIndex);
    // Writes the trailer and closes the file; the file is complete only
    // when this returns.
    void finish();

private:
    AVFormatContext* m_context = nullptr;
};

} // namespace tapemill
