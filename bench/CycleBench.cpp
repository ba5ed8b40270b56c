// Cost of one polling tick over a target folder full of converted movies:
// times 1,000 ticks over 10,000 movie files that all have their output, and
// prints the CPU time of the first tick (which takes every file's verdict),
// the median and 95th percentile of the idle ticks after it against one
// plain read of the folder (measured in the same run), the reads of the
// folder and the calls on single files per idle tick, the resident memory
// after the 20th and the last tick, and the CPU time of the check for a new
// recording that a conversion makes every 100 ms.
//
//   tapemill_bench_cycle <empty folder> [files] [ticks]

#include "BenchPlatform.h"
#include "controller/MainController.h"
#include "cycle/RecordingWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <iostream>
#include <unistd.h>
#include <vector>

using namespace tapemill;

namespace {

// The window without anything to show.
class NullView : public MainWindowView {
public:
    void ShowStatus(const QString&, StatusIcon) override {}
    void setCommands(MainCommands*) override {}
    void setStatusBoxText(const QString&) override {}
    void ShowProgress(const QString&) override {}
    void setAttention(const QStringList&) override {}
    void repaint() override {}
    void setMainIcon(StatusIcon) override {}
    void AddTrayIcon() override {}
    void RemoveTrayIcon() override {}
    void HookWindow() override {}
    void UnhookWindow() override {}
    bool takeTaskbarCreated() override { return false; }
    bool trayHostPresent() const override { return true; }
    void showWindow() override {}
    void SetMainCaptions() override {}
    void setMenuEnabled(MenuEntry, bool) override {}
    void setMenuCaption(MenuEntry, const QString&) override {}
    bool isMenuChecked(MenuEntry) const override { return false; }
    void setMenuChecked(MenuEntry, bool) override {}
    void setTimerInterval(int) override {}
    void endProgram(int) override {}
};

double threadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// What no tick can do without: reading the folder's names once.
double readFolderOnce(const QByteArray& folder)
{
    const double start = threadCpuMilliseconds();
    DIR* dir = ::opendir(folder.constData());
    while (::readdir(dir)) {
    }
    ::closedir(dir);
    return threadCpuMilliseconds() - start;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * (values.size() - 1))];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: tapemill_bench_cycle <empty folder> [files] [ticks]\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int fileCount = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int tickCount = argc > 3 ? std::atoi(argv[3]) : 1000;

    QDir(folder).mkpath(QStringLiteral("Rec"));
    for (int i = 0; i < fileCount; ++i) {
        const QString base = folder + QStringLiteral("/Rec/movie%1").arg(i, 5, 10, QChar(u'0'));
        QFile(base + QStringLiteral(".mpg")).open(QIODevice::WriteOnly);
        QFile(base + QStringLiteral(".wmv")).open(QIODevice::WriteOnly);
    }

    bench::BenchPlatform bench(folder);
    Platform platform = bench.platform();
    MainState state;
    state.settings.sTargetFolder = WinPath(QStringLiteral("C:\\Rec"));
    state.settings.sFileExt = QStringLiteral("mpg");
    SettingsStore settings(platform.files, platform.programFolder);
    NullView view;
    ProgramContext context{platform, state, settings, view, bench.unused};
    Transfer transfer(platform, view, state.madeFiles, state.bStopped);
    FollowUps followUps(context, transfer);
    ConversionJob job(context, followUps);
    PollingCycle cycle(context, job, followUps);

    const QByteArray recFolder = QFile::encodeName(folder + QStringLiteral("/Rec"));
    double firstTick = 0;
    std::vector<double> milliseconds;
    std::vector<double> floor;
    long residentAfterWarmUp = 0;
    const auto fileCalls = [&] {
        return bench.shared.writers.fileCalls().stats + bench.shared.writers.fileCalls().opens;
    };
    quint64 readsAfterFirst = 0;
    quint64 callsAfterFirst = 0;
    for (int tick = 1; tick <= tickCount; ++tick) {
        floor.push_back(readFolderOnce(recFolder));
        const double start = threadCpuMilliseconds();
        cycle.Timer();
        const double spent = threadCpuMilliseconds() - start;
        if (tick == 1) {
            firstTick = spent;
            readsAfterFirst = bench.shared.files.folderReads();
            callsAfterFirst = fileCalls();
        } else {
            milliseconds.push_back(spent);
        }
        if (tick == 20)
            residentAfterWarmUp = residentKilobytes();
    }
    const double idleTicks = tickCount - 1;
    const double median = percentile(milliseconds, 0.5);
    std::cout << "tick over " << fileCount << " converted files, " << tickCount << " ticks, CPU time: first tick "
              << firstTick << " ms; idle ticks: median " << median << " ms, 95th percentile "
              << percentile(milliseconds, 0.95)
              << " ms (aim: at most 2 ms); one read of the folder: " << percentile(floor, 0.5) << " ms\n"
              << "per idle tick: " << (bench.shared.files.folderReads() - readsAfterFirst) / idleTicks
              << " reads of the folder, " << (fileCalls() - callsAfterFirst) / idleTicks
              << " calls on single files (aim: 0 each)\n"
              << "resident memory after tick 20: " << residentAfterWarmUp << " KiB, after tick " << tickCount << ": "
              << residentKilobytes() << " KiB\n";

    std::vector<double> checks;
    TargetListing listing;
    for (int check = 0; check < 100; ++check) {
        const double start = threadCpuMilliseconds();
        recordingToWaitFor(context, listing);
        checks.push_back(threadCpuMilliseconds() - start);
    }
    std::cout << "the check for a new recording during a conversion (every 100 ms): median " << percentile(checks, 0.5)
              << " ms\n";
    return 0;
}
