// Saves one setting over and over through the program's settings store, so
// that a test can kill the process in the middle of a save.
//
//   tapemill_settings_write_helper <program folder> <key>
//
// The program folder's dosdevices map the drives. Writes "save-1",
// "save-2", ... under the key and prints the number of each save once it
// has returned; exits 1 when a save fails.
#include "LinuxDriveMap.h"
#include "PosixFiles.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool keyOk = false;
    const int key = args.value(2).toInt(&keyOk);
    if (args.size() != 3 || !keyOk) {
        std::fputs("usage: tapemill_settings_write_helper <program folder> <key>\n", stderr);
        return 2;
    }
    tapemill::LinuxDriveMap drives(args[1]);
    tapemill::PosixFiles files(drives);
    tapemill::SettingsStore settings(files, drives.toWindows(args[1]));
    for (long save = 1;; ++save) {
        if (!settings.WriteSetting(key, QStringLiteral("save-%1").arg(save)))
            return 1;
        std::printf("%ld\n", save);
        std::fflush(stdout);
    }
}
