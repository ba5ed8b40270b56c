#pragma once

#include "FolderPlatform.h"
#include "LinuxDriveMap.h"

#include <QTemporaryDir>

namespace tapemill::screenshots {

// A program folder in a temporary directory with a fixed scene: C: is the
// folder itself (a fixed disk), E: a removable drive with 123 of 488 MB free,
// the clock stands at 10:00, and nothing outside the dialogs is touched.
class StagedPlatform {
public:
    StagedPlatform();

    Platform platform() { return m_shared.platform(); }

private:
    class Drives : public LinuxDriveMap {
    public:
        using LinuxDriveMap::LinuxDriveMap;
        DriveType driveType(const QString& root) const override;
        std::optional<DiskSpace> diskFreeSpace(const QString& root) const override;
    };
    class StoppedClock : public Clock {
    public:
        QDateTime now() const override;
        void sleepMs(int) override {}
    };

    QTemporaryDir m_dir;
    Drives m_drives;
    StoppedClock m_clock;
    NullServices m_noEvents;
    FolderPlatform m_shared;
};

} // namespace tapemill::screenshots
