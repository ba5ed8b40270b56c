#pragma once

#include "EncodingProfile.h"

#include <QByteArray>
#include <QString>

namespace tapemill {

// The encoder's session file: an XML document in UTF-16LE after the mark
// FF FE. Input and output are attributes that occur once each; the audio
// stream and its bit rate come before the video stream and its bit rate,
// so that the first "bitrate" of the file is the audio one:
//
//   <WMEncoderSession Name="..." Version="1">
//     <Source InputSource="D:\Rec\news.mpg"/>
//     <Archive LocalFileName="D:\Rec\news.wmv"/>
//     <Profile Name="...">
//       <AudioStream bitrate="64000">
//         <waveformatex wFormatTag="85" nChannels="2" nSamplesPerSec="44100"/>
//       </AudioStream>
//       <VideoStream bitrate="300000">
//         <videoformat fourcc="WMV2" width="320" height="240" framerate="29.97" keyframeinterval="8"/>
//       </VideoStream>
//     </Profile>
//   </WMEncoderSession>
//
// wFormatTag is 85 for MPEG Layer-3 or 353 for Windows Media Audio 2;
// fourcc is WMV1, WMV2, or WMV3/WVC1/WMVA, which are written as WMV2;
// framerate is a decimal or a fraction ("30000/1001"); keyframeinterval is
// in seconds.

// Reads the profile from the bytes of a session file; throws tapemill::Error
// for a file the encoder cannot use.
EncodingProfile readEncodingProfile(const QByteArray& fileBytes);

// The session text with every "&" that starts no entity or character
// reference written as "&amp;", so that a path with a bare "&" still parses.
QString escapeBareAmpersands(const QString& xml);

} // namespace tapemill
