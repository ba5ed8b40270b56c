// Encodes one session with the real encoder, as the program would, so that a
// test can kill the process in the middle of it.
//
//   tapemill_encode_helper <program folder> <registry store> <session file>
//
// The program folder's dosdevices map the drives; the other two are Windows
// paths. Exits 0 once the output is complete, 1 on failure.
#include "FfmpegEncoderFactory.h"
#include "FileRegistry.h"
#include "LinuxDriveMap.h"
#include "PosixFiles.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: tapemill_encode_helper <program folder> <registry store> <session file>\n", stderr);
        return 2;
    }
    tapemill::LinuxDriveMap drives(args[1]);
    tapemill::PosixFiles files(drives);
    tapemill::FileRegistry registry(files, args[2]);
    tapemill::FfmpegEncoderFactory factory(drives, files, registry);
    try {
        const std::unique_ptr<tapemill::Encoder> encoder = factory.CreateObject(QStringLiteral("WMEncEng.WMEncoder"));
        encoder->Load(args[3]);
        encoder->Start();
        while (encoder->ArchiveState(1) != tapemill::Encoder::kStopped)
            QThread::msleep(10);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
