#pragma once

#include "Clock.h"
#include "Desktop.h"
#include "DriveMap.h"
#include "Encoder.h"
#include "EventPump.h"
#include "Files.h"
#include "InstanceLock.h"
#include "Log.h"
#include "MessageBoxes.h"
#include "Notifications.h"
#include "Power.h"
#include "Registry.h"
#include "WindowSystem.h"
#include "WriterDetection.h"

#include <QString>

namespace tapemill {

// The platform services the program logic asks for, in one place: the real
// ones in the program, fakes in the tests.
struct Platform {
    Clock& clock;
    EventPump& events;
    DriveMap& drives;
    Files& files;
    MessageBoxes& messageBoxes;
    Registry& registry;
    EncoderFactory& encoders;
    Power& power;
    Desktop& desktop;
    WindowSystem& windows;
    InstanceLock& instanceLock;
    WriterDetection& writers;
    Log& log;
    // The program's folder as a Windows path, without a trailing backslash
    // unless it is a drive root.
    QString programFolder;
    // Last and with a default, so that a platform without notifications
    // need not name them.
    Notifications& notifications = noNotifications();
};

} // namespace tapemill
