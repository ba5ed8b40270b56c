// Converts one movie with the program's encoder and reports the peak memory
// and the encoder's tally, for bench/encoder.sh and bench/damaged.sh.
//
//   tapemill_bench_encode <session file> <registry store>
//
// Exits 0 once converted, 3 when the encoder finds the input unreadable (a
// placeholder in the program), 1 on any other failure (a fault of the set-up).
// Both are Linux paths; drive C: is the root folder, so the session's Windows
// paths are C: and a Linux path with backslashes.
#include "Error.h"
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
    tapemill::EncoderTally tally;
    try {
        const std::unique_ptr<tapemill::Encoder> encoder = factory.CreateObject(QStringLiteral("WMEncEng.WMEncoder"));
        encoder->Load(windowsPath(args[1]));
        encoder->Start();
        while (encoder->ArchiveState(1) != tapemill::Encoder::kStopped)
            QThread::msleep(20);
        tally = encoder->Tally();
    } catch (const tapemill::UnreadableInput& error) {
        std::fprintf(stderr, "unreadable: %s\n", error.what());
        return 3;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf(
        "pictures_decoded %lld\npictures_written %lld\ndecoded_seconds %.3f\nwritten_seconds %.3f\n"
        "sound_decoded_seconds %.3f\nsound_written_seconds %.3f\npackets_skipped %lld\nread_to_end %d\n"
        "damage %s\n",
        tally.picturesDecoded, tally.picturesWritten, tally.decodedSeconds, tally.writtenSeconds,
        tally.soundDecodedSeconds, tally.soundWrittenSeconds, tally.packetsSkipped, tally.readToEnd ? 1 : 0,
        qPrintable(tally.damage));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb %ld\n", usage.ru_maxrss);
    return 0;
}
