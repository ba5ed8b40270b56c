#pragma once

#include "Files.h"

#include <QString>

namespace tapemill {

// The first two bitrate attributes of a session text: the audio stream's
// comes first, the video stream's second. 0 for one that is missing or not a
// number that fits 32 bits.
struct SessionBitrates {
    qint32 audio = 0;
    qint32 video = 0;
};

SessionBitrates FindBitrates(const QString& sessionText);

// The size in megabytes that one hour of video takes at these bitrates.
qint32 MegabytesPerHour(qint32 videoBitrate, qint32 audioBitrate);

// The text of the expected-size label for a session file: bitrates and
// megabytes per hour, zeros when the file cannot be read, dashes for an
// empty path.
QString ExpectedSizeText(const Files& files, const QString& sessionFile);

} // namespace tapemill
