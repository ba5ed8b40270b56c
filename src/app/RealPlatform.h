#pragma once

#include "DbusNotifications.h"
#include "FfmpegEncoderFactory.h"
#include "FileLog.h"
#include "FileRegistry.h"
#include "LinuxDriveMap.h"
#include "LinuxWriterDetection.h"
#include "LockFileInstanceLock.h"
#include "LogindPower.h"
#include "Platform.h"
#include "PosixFiles.h"
#include "QtDesktop.h"
#include "QtEventPump.h"
#include "SystemClock.h"

#include <memory>

namespace tapemill {

// The Linux platform the program runs on. With windows, message boxes are
// dialogs; without, they go to standard error, and so does the log. Other programs' windows are
// those of the X display, if there is one.
class RealPlatform {
public:
    // Without windows, the log goes to the console as well, through `echo`.
    // Without notify, the program shows no desktop notifications.
    RealPlatform(bool windowed, ConsoleWriter* echo, bool notify = true);

    Platform platform();

private:
    bool m_notify;
    QString m_programFolderNative;
    FileLog m_log;
    SystemClock m_clock;
    QtEventPump m_events;
    LinuxDriveMap m_drives;
    PosixFiles m_files;
    FileRegistry m_registry;
    FfmpegEncoderFactory m_encoders;
    LogindPower m_power;
    QtDesktop m_desktop;
    DbusNotifications m_notifications{m_desktop};
    LockFileInstanceLock m_instanceLock;
    LinuxWriterDetection m_writers;
    std::unique_ptr<WindowSystem> m_windows;
    std::unique_ptr<MessageBoxes> m_messageBoxes;
};

} // namespace tapemill
