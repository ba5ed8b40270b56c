#pragma once

#include "DecodedFrame.h"
#include "KindCount.h"

#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

namespace tapemill {

// An input file with decoders for its best video stream and, where it has
// one, its best audio stream. Reading only uses the file protocol, whatever
// the path looks like.
class MediaInput {
public:
    // Opens the file and its decoders for pictures to be scaled to
    // outputWidth x outputHeight; throws tapemill::Error when it cannot be
    // read or holds no video. Blocking reads give up once stop is requested.
    // Pictures are decoded at full size: decoding at a fraction of it, where
    // MPEG-2 allows, blurs the picture visibly even when scaled down after.
    // Where the output is at most half the picture both ways, B pictures
    // are not deblocked: the scaling smooths their block edges as well, and
    // at most the B pictures next to them are predicted from them, so the
    // difference does not build up from picture to picture.
    MediaInput(const QString& nativePath, int outputWidth, int outputHeight, std::stop_token stop);
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    bool hasAudio() const { return m_audio.has_value(); }
    AVRational timeBase(MediaKind kind) const;
    // Where the output's timeline begins, in microseconds of the source: at
    // the first picture, so that the output's picture times fall on the
    // source's pictures as they would from the input's own start (sound
    // before it is cut).
    std::int64_t startUs() const;
    // The source's time from one picture to the next, in microseconds.
    std::int64_t pictureUs() const;
    // Whether the container's timestamps may jump (MPEG program and
    // transport streams): AVFMT_TS_DISCONT.
    bool hasDiscontinuities() const;
    // How the video stream says its pictures are interlaced.
    AVFieldOrder fieldOrder() const;
    // The pixels of one picture as the container gives its size.
    std::int64_t picturePixels() const;
    // How long the input lasts as its container says; 0 when unknown.
    double durationSeconds() const;

    // Reads and decodes the whole input, handing each frame to sink. Returns
    // early, with false, when the sink answers false or a stop is requested.
    // Decodes through damage as the ffmpeg command line does: whatever a
    // decoder refuses is counted and skipped, and the demuxer's complaints
    // (a lost sync, say) are read past. Throws tapemill::Error when reading
    // the file fails, UnreadableInput when no picture decodes for a long
    // stretch from the start.
    using FrameSink = std::function<bool(DecodedFrame)>;
    bool decode(const FrameSink& sink);

    // What decode met on its way.
    struct Damage {
        std::int64_t packetsSkipped = 0; // packets or frames a decoder refused
        bool readToEnd = false;
        // The decoders' refusals and the demuxer's complaints, by kind.
        QString summary;
    };
    Damage damage() const;

private:
    struct Decoder {
        MediaKind kind;
        int streamIndex;
        ffmpeg::CodecContextPtr context;
    };

    static int interrupted(void* self);
    ffmpeg::InputFormatPtr openInput(const QString& nativePath);
    Decoder openVideoDecoder(int outputWidth, int outputHeight) const;
    std::optional<Decoder> openAudioDecoder() const;
    Decoder openDecoder(MediaKind kind, int streamIndex, const AVCodec* codec, AVDiscard skipLoopFilter) const;
    void discardUnusedStreams();
    Decoder* decoderOf(int streamIndex);
    bool readOnAfter(int failure);
    bool decodePacket(Decoder& decoder, const AVPacket* packet, const FrameSink& sink);
    bool receiveFrames(Decoder& decoder, const FrameSink& sink);
    void refuse(const Decoder& decoder, int failure);
    void throwOnReadFailure() const;

    std::stop_token m_stop;
    ffmpeg::InputFormatPtr m_format;
    Decoder m_video;
    std::optional<Decoder> m_audio;

    std::int64_t m_packetsSkipped = 0;
    KindCount m_refusals;
    KindCount m_readFailures;
    bool m_readToEnd = false;
    // Where the demuxer last failed and how often in a row it failed there.
    std::int64_t m_failedAt = -1;
    int m_failuresInPlace = 0;
    std::int64_t m_pictures = 0;
    std::int64_t m_videoPacketsBeforePicture = 0;
};

} // namespace tapemill
