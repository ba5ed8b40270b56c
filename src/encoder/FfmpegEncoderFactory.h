#pragma once

#include "DriveMap.h"
#include "Encoder.h"
#include "Files.h"
#include "Registry.h"

namespace tapemill {

// Creates the FFmpeg encoder for the ProgID "WMEncEng.WMEncoder" (matched
// without regard to case, as COM does). Creation fails with tapemill::Error
// for any other ProgID and when this system's FFmpeg lacks the Windows Media
// encoders every session needs.
class FfmpegEncoderFactory : public EncoderFactory {
public:
    // The services are handed to every encoder and must outlive them.
    FfmpegEncoderFactory(const DriveMap& drives, const Files& files, const Registry& registry);

    std::unique_ptr<Encoder> CreateObject(const QString& progId) override;

    static QString encoderProgId();

private:
    const DriveMap& m_drives;
    const Files& m_files;
    const Registry& m_registry;
};

} // namespace tapemill
