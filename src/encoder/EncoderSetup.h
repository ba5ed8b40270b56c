#pragma once

#include "EncodingProfile.h"
#include "FfmpegHandles.h"

namespace tapemill::ffmpeg {

// The FFmpeg encoder for a session's video codec or audio format tag; null
// when this FFmpeg build has none.
const AVCodec* findVideoEncoder(VideoCodec codec);
const AVCodec* findAudioEncoder(int formatTag);

// Encoders opened with a profile's settings; throw tapemill::Error when the
// encoder is missing or refuses them. globalHeader is for containers such as
// ASF that keep the codec headers in the file header.
CodecContextPtr openVideoEncoder(const VideoProfile& profile, bool globalHeader);
CodecContextPtr openAudioEncoder(const AudioProfile& profile, bool globalHeader);

} // namespace tapemill::ffmpeg
