#pragma once

// The real platform for the benchmarks, on a folder that is drive C: and
// holds the program's folder C:\home. Message boxes, the encoder, power,
// desktop, other programs' windows, the instance lock and the start-up
// dialogs are never used by what the benchmarks measure: they do nothing.

#include "FolderPlatform.h"
#include "LinuxDriveMap.h"
#include "ProgramDialogs.h"
#include "QtEventPump.h"
#include "SystemClock.h"

#include <QDir>
#include <QFile>

namespace tapemill::bench {

struct UnusedDialogs : ProgramDialogs {
    bool runSettingsDialog(const QString&, const QString&) override { return true; }
    void reportUnreadableSettings(const QString&) override {}
    StartTimeChoice runStartTimeDialog() override { return {}; }
};

// Links the folder as drive C: of the program folder <folder>/home.
inline QString mappedAsDriveC(const QString& folder)
{
    QDir(folder).mkpath(QStringLiteral("home/dosdevices"));
    QFile::link(folder, folder + QStringLiteral("/home/dosdevices/c:"));
    return folder + QStringLiteral("/home");
}

class BenchPlatform {
public:
    explicit BenchPlatform(const QString& folder) : drives(mappedAsDriveC(folder)) {}

    Platform platform() { return shared.platform(); }

    LinuxDriveMap drives;
    SystemClock clock;
    QtEventPump events;
    FolderPlatform shared{drives, clock, events, QStringLiteral("C:\\home")};
    UnusedDialogs unused;
};

} // namespace tapemill::bench
