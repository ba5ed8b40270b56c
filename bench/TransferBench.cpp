// Copy speed of the transfer against cp: copies one file of the given size
// with CopyWithProgress and with cp, alternately, and prints the median of
// each and their ratio (ours / cp).
//
//   tapemill_bench_transfer <folder on the disk to measure> [megabytes] [pairs]

#include "BenchPlatform.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <vector>

using namespace tapemill;

namespace {

class SilentStatus : public StatusSink {
public:
    void ShowStatus(const QString&, StatusIcon) override {}
};

void writeSource(const QString& path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the source");
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i * 131 + 7);
    for (qint64 i = 0; i < megabytes; ++i)
        file.write(chunk);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: tapemill_bench_transfer <folder> [megabytes] [pairs]\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const qint64 megabytes = argc > 2 ? std::atoll(argv[2]) : 1024;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 3;

    // Drive C: is the measured folder.
    bench::BenchPlatform bench(folder);
    Platform platform = bench.platform();
    SilentStatus status;
    const bool stopped = false;
    MadeFiles madeFiles;
    Transfer transfer(platform, status, madeFiles, stopped);

    writeSource(folder + QStringLiteral("/source.bin"), megabytes);
    std::vector<double> ours;
    std::vector<double> cp;
    for (int pair = 0; pair < pairs; ++pair) {
        QFile::remove(folder + QStringLiteral("/ours.bin"));
        QFile::remove(folder + QStringLiteral("/cp.bin"));
        QElapsedTimer timer;
        timer.start();
        transfer.CopyWithProgress(QStringLiteral("C:\\source.bin"), QStringLiteral("C:\\ours.bin"));
        ours.push_back(timer.nsecsElapsed() / 1e9);

        timer.restart();
        // cp with the same promise of durability as the transfer, which
        // flushes the copy before it takes its name.
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cp \"$1\" \"$2\" && sync \"$2\""),
                                                 QStringLiteral("cp"), folder + QStringLiteral("/source.bin"),
                                                 folder + QStringLiteral("/cp.bin")});
        cp.push_back(timer.nsecsElapsed() / 1e9);
        std::cout << "pair " << pair + 1 << ": ours " << ours.back() << " s, cp " << cp.back() << " s\n";
    }
    for (const char* name : {"/source.bin", "/ours.bin", "/cp.bin"})
        QFile::remove(folder + QLatin1String(name));
    std::cout << "copy of " << megabytes << " MiB, median of " << pairs << ": ours " << median(ours) << " s, cp "
              << median(cp) << " s, ratio ours/cp " << median(ours) / median(cp) << " (aim: at most 1.1)\n";
    return 0;
}
