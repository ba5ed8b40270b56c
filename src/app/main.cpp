#include "Catalogue.h"
#include "CommandLine.h"
#include "ConsoleDialogs.h"
#include "ConsoleOutput.h"
#include "ConsoleSetup.h"
#include "FfmpegMessages.h"
#include "FileLog.h"
#include "ProgramEnd.h"
#include "ProgramFolder.h"
#include "QtMessageBoxes.h"
#include "RealPlatform.h"
#include "ShippedFiles.h"
#include "StartupFailure.h"
#include "TerminationSignals.h"
#include "WindowDialogs.h"
#include "controller/MainController.h"
#include "window/HeadlessView.h"
#include "window/ProcessExit.h"
#include "window/QtMainWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include <iostream>
#include <optional>
#include <unistd.h>

using namespace tapemill;

namespace {

// Qt picks a platform plugin of its own when QT_QPA_PLATFORM names one;
// otherwise windows need an X11 or Wayland display.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// SIGTERM, SIGINT and SIGHUP act as the Exit command; the log names the
// signal. A program that has not ended soon after is ended at once.
std::unique_ptr<TerminationSignals> exitOnSignals(MainController& controller, Log& log)
{
    return std::make_unique<TerminationSignals>(TerminationSignals::Handlers{
        [&log](int signal) {
            log.write(QStringLiteral("Received %1: the program ends.").arg(TerminationSignals::nameOf(signal)));
        },
        [&controller] { controller.onMenu(MenuEntry::Exit); },
        [&log] {
            log.write(QStringLiteral("The program did not end within %1 ms and is ended at once.")
                          .arg(TerminationSignals::kGraceMs));
            endProcessFromAnyThread(exitcode::kNormal);
        }});
}

// Start-up is the main window's Load event: it runs inside the event loop,
// so that a first conversion can let window messages run.
int runProgram(QCoreApplication& app, Platform& platform, MainState& state, SettingsStore& settings,
               MainWindowView& view, ProgramDialogs& dialogs)
{
    ProgramContext context{platform, state, settings, view, dialogs};
    MainController controller(context);
    view.setCommands(&controller);
    const std::unique_ptr<TerminationSignals> endOnSignals = exitOnSignals(controller, platform.log);
    QTimer::singleShot(0, &app, [&controller] { controller.Load(); });
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    survivePipesWithoutReader();
    // One name whichever installed copy runs (tapemill-lease for the group
    // tapemill): the desktop, its accessibility bus and its notifications
    // know the program by it.
    QCoreApplication::setApplicationName(QStringLiteral("tapemill"));
    const CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    if (!line.error.isEmpty()) {
        std::cerr << "tapemill: " << line.error.toStdString() << "\n\n" << UsageText().toStdString();
        FileLog log(programFolderNative(), nullptr);
        if (line.configure || line.headless || !hasDisplay()) {
            keepStartupFailure(line.error, log, nullptr);
        } else {
            QApplication app(argc, argv);
            QtMessageBoxes boxes;
            keepStartupFailure(line.error, log, &boxes);
        }
        return exitcode::kNeedsAnswer;
    }
    if (line.help) {
        std::cout << UsageText().toStdString();
        return exitcode::kNormal;
    }
    if (line.version) {
        std::cout << GetRcString(MessageId::Title).toStdString() << '\n';
        return exitcode::kNormal;
    }

    const bool windowed = !line.configure && !line.headless && hasDisplay();
    std::unique_ptr<QCoreApplication> app = windowed ? std::make_unique<QApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);
    // Setting up on the terminal waits for its answers anyway; a program at
    // work must not wait for its console.
    std::optional<ConsoleOutput> console;
    if (!windowed && !line.configure)
        console.emplace();
    // A new program folder (TAPEMILL_HOME) gets the shipped files on the first start.
    CopyShippedFiles(programFolderNative(), ShippedFileFolders());
    RealPlatform realPlatform(windowed, console ? &console->errors() : nullptr, line.notify);
    Platform platform = realPlatform.platform();
    if (console) {
        console->reportGone([&platform](const QString& line) { platform.log.write(line); });
        routeFfmpegMessages([&console](const QByteArray& text) { console->errors().write(text); });
    }
    // Start-up failures reach standard error as they are, and the log
    // without a second copy there.
    FileLog startupLog(programFolderNative(), nullptr);
    if (platform.programFolder.isEmpty()) {
        const QString reason = QStringLiteral("the program's folder lies on no drive of dosdevices/");
        std::cerr << "tapemill: " << reason.toStdString() << '\n';
        keepStartupFailure(reason, startupLog, windowed ? &platform.messageBoxes : nullptr);
        return exitcode::kFailure;
    }
    MainState state;
    SettingsStore settings(platform.files, platform.programFolder);
    if (line.configure)
        return ConsoleSetup(platform, settings, std::cin, std::cout, isatty(STDIN_FILENO)).run(line.setupAnswers);

    if (windowed) {
        QtMainWindow window(state, platform.power);
        window.watchTrayHost(QDBusConnection::sessionBus());
        WindowDialogs dialogs(platform, settings, &window);
        return runProgram(*app, platform, state, settings, window, dialogs);
    }
    HeadlessView view(state, platform.power, platform.clock, std::cout, ::isatty(STDOUT_FILENO) == 1);
    ConsoleDialogs dialogs(settings, platform.drives, line.startTime, std::cerr, startupLog);
    return runProgram(*app, platform, state, settings, view, dialogs);
}
