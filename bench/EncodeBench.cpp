// Converts one movie with the program's encoder and reports the peak memory,
// for bench/encoder.sh.
//
//   tapemill_bench_encode <session file> <registry store>
//
// Both are Linux paths; drive C: is the root folder, so the session's Windows
// paths are C: and a Linux path with backslashes.
#include "FfmpegEncoderFactory.h"
#include "FileRegistry.h"
#include "LinuxDriveMap.h"
#include "PosixFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: tapemill_bench_encode <session file> <registry store>\n", stderr);
        return 2;
    }
    // A folder without dosdevices: C: is "/".
    tapemill::LinuxDriveMap drives(QStringLiteral("/nonexistent"));
    tapemill::PosixFiles files(drives);
    const auto windowsPath = [&](const QString& path) { return drives.toWindows(QFileInfo(path).absoluteFilePath()); };
    tapemill::FileRegistry registry(files, windowsPath(args[2]));
    tapemill::FfmpegEncoderFactory factory(drives, files, registry);
    try {
        const std::unique_ptr<tapemill::Encoder> encoder = factory.CreateObject(QStringLiteral("WMEncEng.WMEncoder"));
        encoder->Load(windowsPath(args[1]));
        encoder->Start();
        while (encoder->ArchiveState(1) != tapemill::Encoder::kStopped)
            QThread::msleep(20);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb %ld\n", usage.ru_maxrss);
    return 0;
}
