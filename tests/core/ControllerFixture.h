#pragma once

#include "FakeMainWindow.h"
#include "FakePlatform.h"
#include "QtPrinters.h"
#include "WriterDetection.h"
#include "controller/MainController.h"

#include <gtest/gtest.h>

namespace tapemill::test {

// The main window's logic on the fake platform: drive D: holds the target
// folder D:\Rec, the session file sits in the program's folder, and the fake
// encoder writes its output when it finishes.
class ControllerFixture : public ::testing::Test {
protected:
    ControllerFixture();

    // Valid run-always settings watching D:\Rec for .mpg files, with the
    // given keys replaced.
    void writeSettings(const QMap<int, QString>& overrides = {});
    void startUp() { controller.Load(); }
    // One tick of Timer1, 2 seconds after the last.
    void tick();
    void ticks(int count);
    // Ticks until a file written just now has settled: the first tick sees
    // its change, the next ones wait out the settle time.
    void ticksUntilSettled() { ticks(1 + WriterDetection::kSettleSeconds / 2 + 1); }
    // A recording finished an hour ago.
    QString recording(const QString& name, const QByteArray& bytes = "recorded movie");
    bool exists(const QString& windowsPath) const { return fake.fileExists(windowsPath); }
    QStringList encoderCalls() const { return fake.encoders.calls; }

    static const QString kTarget;
    static const QString kSession;

    FakePlatform fake;
    Platform platform = fake.platform();
    MainState state;
    SettingsStore settings{fake.files, fake.programFolder};
    FakeMainWindow view{fake.power};
    FakeDialogs dialogs;
    ProgramContext context{platform, state, settings, view, dialogs};
    MainController controller{context};
};

} // namespace tapemill::test
