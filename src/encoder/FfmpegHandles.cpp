/*
 * Allocates frames and packets, turning a null allocation into the same out-of-memory Error that
 * other FFmpeg failures raise.
 */
#include "FfmpegHandles.h"

#include "FfmpegError.h"

namespace tapemill::ffmpeg {

FramePtr makeFrame()
{
    FramePtr frame(av_frame_alloc());
    // AVERROR(ENOMEM) is negative, so check throws here and the empty owner is not returned.
    if (!frame)
        check(AVERROR(ENOMEM), "allocate a frame");
    return frame;
}

PacketPtr makePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        check(AVERROR(ENOMEM), "allocate a packet");
    return packet;
}

} // namespace tapemill::ffmpeg
