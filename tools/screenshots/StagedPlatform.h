#pragma once

#include "platform/FileRegistry.h"
#include "platform/LinuxDriveMap.h"
#include "platform/LinuxWriterDetection.h"
#include "platform/NullLog.h"
#include "platform/Platform.h"
#include "platform/PosixFiles.h"

#include <QTemporaryDir>

namespace tapemill::screenshots {

// A program folder in a temporary directory with a fixed scene: C: is the
// folder itself (a fixed disk), E: a removable drive with 123 of 488 MB free,
// the clock stands at 10:00, and nothing outside the dialogs is touched.
class StagedPlatform {
public:
    StagedPlatform();

    Platform platform();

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
    class Inert : public EventPump, public MessageBoxes, public EncoderFactory, public Power, public Desktop,
                  public WindowSystem, public InstanceLock {
    public:
        void processPending() override {}
        void keepResponsive() override {}
        void waitForEvents(int) override {}
        MessageAnswer show(const QString&, const QString&, MessageIcon, MessageButtons) override
        {
            return MessageAnswer::Cancel;
        }
        std::unique_ptr<Encoder> CreateObject(const QString&) override { return nullptr; }
        void inhibitSleep() override {}
        void releaseSleep() override {}
        bool sleepInhibited() const override { return false; }
        void requestSuspend() override {}
        void openUrl(const QString&) override {}
        void openFolder(const QString&) override {}
        WindowId findWindow(const QString&, const QString&) override { return 0; }
        WindowId findChild(WindowId, const QString&, const QString&) override { return 0; }
        void postMessage(WindowId, unsigned, std::uintptr_t, std::intptr_t) override {}
        Outcome acquire() override { return Outcome::Acquired; }
        QString problem() const override { return {}; }
    };

    QTemporaryDir m_dir;
    Drives m_drives;
    PosixFiles m_files;
    FileRegistry m_registry;
    StoppedClock m_clock;
    Inert m_inert;
    LinuxWriterDetection m_writers{m_clock};
    NullLog m_log;
};

} // namespace tapemill::screenshots
