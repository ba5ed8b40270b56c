/*
 * Builds the shared controller test setup. Drive D: holds the target folder, a small session file
 * is written, and the fake encoder writes "converted" to its output when it finishes. Helpers
 * write valid settings, step the controller's timer on the fake clock, and create recordings old
 * enough to count as finished.
 */
#include "ControllerFixture.h"

#include "session/SessionFile.h"

#include <QFile>
#include <utime.h>

namespace tapemill::test {

const QString ControllerFixture::kTarget = QStringLiteral("D:\\Rec");
const QString ControllerFixture::kSession = QStringLiteral("C:\\Tapemill\\PPC2002SMALL.WME");

ControllerFixture::ControllerFixture()
{
    fake.drives.addDrive(u'D', DriveType::Fixed, 100000);
    fake.writeFile(kTarget + QStringLiteral("\\keep.txt"), "the folder exists");
    WriteSessionText(fake.files, kSession,
                     QStringLiteral("<session><audio bitrate=\"32000\"><waveformatex wFormatTag=\"353\"/></audio>"
                                    "<video bitrate=\"200000\"/><source InputSource=\"C:\\in.mpg\"/>"
                                    "<archive LocalFileName=\"C:\\out.wmv\"/></session>"));
    // Without this hook a finished encode would leave no output file for the tests to find.
    fake.encoders.script.onFinished = [this](const QString& output) { fake.writeFile(output, "converted"); };
}

void ControllerFixture::writeSettings(const QMap<int, QString>& overrides)
{
    // These are the base settings; any key passed in replaces its default before anything is
    // written.
    QMap<int, QString> values{{key::kTargetFolder, kTarget}, {key::kExtIndex, QStringLiteral("0")},
                              {key::kSessionFile, kSession}, {key::kUseMemoryCard, QStringLiteral("0")},
                              {key::kRunMode, QStringLiteral("0")}, {key::kStandby, QStringLiteral("0")}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        values[it.key()] = it.value();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ASSERT_TRUE(settings.WriteSetting(it.key(), it.value()));
}

void ControllerFixture::tick()
{
    // The clock moves before the handler runs, so each tick sees 2 seconds more than the last one
    // did.
    fake.clock.advanceMs(2000);
    controller.onTimer();
}

void ControllerFixture::ticks(int count)
{
    for (int i = 0; i < count; ++i)
        tick();
}

QString ControllerFixture::recording(const QString& name, const QByteArray& bytes)
{
    const QString path = kTarget + u'\\' + name;
    fake.writeFile(path, bytes);
    // Finished an hour ago by the fake clock.
    const time_t finished = time_t(fake.clock.now().addSecs(-3600).toSecsSinceEpoch());
    const utimbuf times{finished, finished};
    ::utime(QFile::encodeName(fake.native(path)).constData(), &times);
    return path;
}

} // namespace tapemill::test
