#pragma once

#include "FakeClock.h"
#include "FakeDriveMap.h"
#include "FakeEncoder.h"
#include "FakeEventPump.h"
#include "FakeFiles.h"
#include "FakeLog.h"
#include "FakeMessageBoxes.h"
#include "FakeServices.h"
#include "FakeWriterDetection.h"
#include "FileRegistry.h"
#include "Platform.h"
#include "TempDir.h"

namespace tapemill::test {

// Every platform service as a fake, on a temporary folder. Drive C: is a
// fixed disk that holds the program's folder C:\Tapemill.
class FakePlatform {
public:
    FakePlatform();

    Platform platform();

    // The Linux path of a Windows path on one of the fake drives.
    QString native(const QString& windowsPath) const;
    // Writes a file named by a Windows path.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& windowsPath) const;
    bool fileExists(const QString& windowsPath) const;

    static QString registryKeyOfEncoder();

    TempDir dir;
    FakeClock clock;
    FakeEventPump events{clock};
    FakeDriveMap drives;
    FakeFiles files{drives};
    FakeMessageBoxes messageBoxes;
    FileRegistry registry;
    FakeEncoderFactory encoders{files};
    FakePower power;
    FakeDesktop desktop;
    FakeNotifications notifications;
    FakeWindowSystem windows;
    FakeInstanceLock instanceLock;
    FakeWriterDetection writers{clock, drives};
    FakeLog log;
    const QString programFolder = QStringLiteral("C:\\Tapemill");
};

} // namespace tapemill::test
