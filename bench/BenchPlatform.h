#pragma once

// The real platform for the benchmarks, on a folder that is drive C: and
// holds the program's folder C:\home. Message boxes, the encoder, power,
// desktop, other programs' windows, the instance lock and the start-up
// dialogs are never used by what the benchmarks measure: they do nothing.

#include "app/ProgramDialogs.h"
#include "platform/FileRegistry.h"
#include "platform/LinuxDriveMap.h"
#include "platform/LinuxWriterDetection.h"
#include "platform/NullLog.h"
#include "platform/NullWindowSystem.h"
#include "platform/Platform.h"
#include "platform/PosixFiles.h"
#include "platform/QtEventPump.h"
#include "platform/SystemClock.h"

#include <QDir>
#include <QFile>

namespace tapemill::bench {

struct UnusedServices : MessageBoxes, EncoderFactory, Power, Desktop, InstanceLock, ProgramDialogs {
    MessageAnswer show(const QString&, const QString&, MessageIcon, MessageButtons) override { return {}; }
    std::unique_ptr<Encoder> CreateObject(const QString&) override { return nullptr; }
    void inhibitSleep() override {}
    void releaseSleep() override {}
    bool sleepInhibited() const override { return false; }
    void requestSuspend() override {}
    void openUrl(const QString&) override {}
    void openFolder(const QString&) override {}
    Outcome acquire() override { return Outcome::Acquired; }
    QString problem() const override { return {}; }
    bool runSettingsDialog(const QString&, const QString&) override { return true; }
    void reportUnreadableSettings(const QString&) override {}
    StartTimeChoice runStartTimeDialog() override { return {}; }
};

class BenchPlatform {
public:
    explicit BenchPlatform(const QString& folder)
        : drives(folder + QStringLiteral("/home")), files(drives), registry(files, QStringLiteral("C:\\home\\Registry.ini"))
    {
        QDir(folder).mkpath(QStringLiteral("home/dosdevices"));
        QFile::link(folder, folder + QStringLiteral("/home/dosdevices/c:"));
    }

    Platform platform()
    {
        return Platform{clock,  events, drives, files,   unused, registry,
                        unused, unused, unused, windows, unused, writers,
                        log,    QStringLiteral("C:\\home")};
    }

    LinuxDriveMap drives;
    PosixFiles files;
    FileRegistry registry;
    SystemClock clock;
    QtEventPump events;
    NullWindowSystem windows;
    UnusedServices unused;
    LinuxWriterDetection writers{clock};
    NullLog log;
};

} // namespace tapemill::bench
