#pragma once

#include "encoder/FfmpegEncoderFactory.h"
#include "platform/FileLog.h"
#include "platform/FileRegistry.h"
#include "platform/LinuxDriveMap.h"
#include "platform/LinuxWriterDetection.h"
#include "platform/LockFileInstanceLock.h"
#include "platform/LogindPower.h"
#include "platform/Platform.h"
#include "platform/PosixFiles.h"
#include "platform/QtDesktop.h"
#include "platform/QtEventPump.h"
#include "platform/SystemClock.h"

#include <memory>

namespace tapemill {

// The Linux platform the program runs on. With windows, message boxes are
// dialogs; without, they go to standard error, and so does the log. Other programs' windows are
// those of the X display, if there is one.
class RealPlatform {
public:
    explicit RealPlatform(bool windowed);

    Platform platform();

private:
    QString m_programFolderNative;
    SystemClock m_clock;
    QtEventPump m_events;
    LinuxDriveMap m_drives;
    PosixFiles m_files;
    FileRegistry m_registry;
    FfmpegEncoderFactory m_encoders;
    LogindPower m_power;
    QtDesktop m_desktop;
    LockFileInstanceLock m_instanceLock;
    LinuxWriterDetection m_writers;
    FileLog m_log;
    std::unique_ptr<WindowSystem> m_windows;
    std::unique_ptr<MessageBoxes> m_messageBoxes;
};

} // namespace tapemill
