/*
 * Creates the FFmpeg-backed encoder for one ProgID. It refuses any other ProgID, and it refuses a
 * system whose FFmpeg cannot encode the video and audio formats that sessions need.
 */
#include "FfmpegEncoderFactory.h"

#include "EncoderSetup.h"
#include "Error.h"
#include "FfmpegEncoder.h"

namespace tapemill {

FfmpegEncoderFactory::FfmpegEncoderFactory(const DriveMap& drives, const Files& files, const Registry& registry)
    : m_drives(drives), m_files(files), m_registry(registry)
{
}

QString FfmpegEncoderFactory::encoderProgId()
{
    return QStringLiteral("WMEncEng.WMEncoder");
}

std::unique_ptr<Encoder> FfmpegEncoderFactory::CreateObject(const QString& progId)
{
    // compare returns 0 on a case-insensitive match, so "wmenceng.wmencoder" is accepted as well.
    if (progId.compare(encoderProgId(), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("No object is registered as %1").arg(progId));
    // Both encoders are looked up again at every creation, and a missing one of either kind
    // refuses the object.
    if (!ffmpeg::findVideoEncoder(VideoCodec::Wmv2) || !ffmpeg::findAudioEncoder(kWaveFormatWma2))
        throw Error(QStringLiteral("FFmpeg on this system has no Windows Media Video 8 or Audio 2 encoder"));
    return std::make_unique<FfmpegEncoder>(m_drives, m_files, m_registry);
}

} // namespace tapemill
