// Shows the main window's tray icon with one status on the current X display,
// for a look at the icon in a real tray host (scripts/tray-check.sh). With
// --grab FILE it saves a picture of the whole screen once the icon had time
// to dock, reports whether the status icon's colour is on the screen, and
// ends; with --screen-only as well it shows nothing of its own, so that the
// picture shows another program's icon.

#include "Catalogue.h"
#include "MainState.h"
#include "Power.h"
#include "tray/StatusIcons.h"
#include "window/QtMainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace tapemill;

namespace {

class NoPower : public Power {
public:
    void inhibitSleep() override {}
    void releaseSleep() override {}
    bool sleepInhibited() const override { return false; }
    void requestSuspend() override {}
};

int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("status-icon"), QStringLiteral("Status icon id, 101 to 105."), QStringLiteral("id"),
                      QStringLiteral("102")});
    parser.addOption({QStringLiteral("grab"), QStringLiteral("Save the screen to this file and end."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("menu"), QStringLiteral("Open the menu as a click on the icon does.")});
    parser.addOption({QStringLiteral("screen-only"), QStringLiteral("Show no icon; only take the picture.")});
    parser.addOption({QStringLiteral("window"), QStringLiteral("Show the main window too, with the status in its box.")});
    parser.process(app);
    const auto iconId = StatusIcon(parser.value(QStringLiteral("status-icon")).toInt());

    MainState state;
    NoPower power;
    QtMainWindow window(state, power, [](int code) { QCoreApplication::exit(code); });
    window.setMainIcon(StatusIcon::Idle);
    window.SetMainCaptions();
    state.bInTray = true;
    if (!parser.isSet(QStringLiteral("screen-only")))
        window.AddTrayIcon();
    const QString status = GetRcText(MessageId::Converting, {QStringLiteral("D:\\Rec\\news.mpg")});
    window.ShowStatus(status, iconId);
    if (parser.isSet(QStringLiteral("window"))) {
        window.setStatusBoxText(status);
        window.show();
    }
    if (parser.isSet(QStringLiteral("menu")))
        QTimer::singleShot(500, &window, [&window] { emit window.trayIcon().activated(QSystemTrayIcon::Trigger); });

    const QString file = parser.value(QStringLiteral("grab"));
    if (!file.isEmpty()) {
        QTimer::singleShot(2000, &window, [&] {
            const QImage screen = app.primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            screen.save(file);
            const int pixels = countPixels(screen, statusIconFill(iconId));
            std::printf("tray available: %s\nstatus colour pixels on screen: %d\n",
                        QSystemTrayIcon::isSystemTrayAvailable() ? "yes" : "no", pixels);
            window.endProgram(pixels > 0 ? 0 : 1);
        });
    }
    return QApplication::exec();
}
