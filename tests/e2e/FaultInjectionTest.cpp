// Kills the program (and a settings save) with SIGKILL at pseudo-random
// moments and checks after every kill, and again after a restart has
// finished the folder, that no file was left broken.
#include "Catalogue.h"
#include "FolderInvariants.h"
#include "IniText.h"
#include "MediaSamples.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>

namespace tapemill::test {
namespace {

constexpr std::mt19937::result_type kSeed = 20261212;
constexpr int kSettingsKey = 2; // the other extension: the program ignores it with extension choice 0

QString rec(const QString& name)
{
    return QStringLiteral("c/Rec/") + name;
}

QString convertingStatus(const QString& baseName)
{
    return GetRcText(MessageId::Converting, {QStringLiteral("C:\\Rec\\%1.mpg").arg(baseName)});
}

QString idleStatus()
{
    return GetRcText(MessageId::AllConverted, {QStringLiteral("C:\\Rec"), GetRcString(MessageId::ExtensionFirst)});
}

// The status line after which a kill is aimed.
enum class Anchor { Start, Converting, CardPreparation, CardCopying, LocalPreparation, LocalCopying, LocalCopied };

// Any progress line of the copy to the destination.
QString copyingTo(const QString& destination)
{
    return GetRcText(MessageId::Transferring, {QStringLiteral("<percent>"), destination}).section(QStringLiteral("<percent>"), 1);
}

QString anchorText(Anchor anchor, const QString& baseName)
{
    switch (anchor) {
    case Anchor::Start:
        return QString();
    case Anchor::Converting:
        return convertingStatus(baseName);
    case Anchor::CardPreparation:
        return GetRcString(MessageId::PreparingCardTransfer);
    case Anchor::CardCopying:
        return copyingTo(QStringLiteral("D:\\%1.wmv").arg(baseName));
    case Anchor::LocalPreparation:
        return GetRcString(MessageId::PreparingLocalTransfer);
    case Anchor::LocalCopying:
        return copyingTo(QStringLiteral("C:\\Copies\\%1.wmv").arg(baseName));
    case Anchor::LocalCopied:
        return GetRcText(MessageId::Transferring, {QStringLiteral("100"), QStringLiteral("C:\\Copies\\%1.wmv").arg(baseName)});
    }
    return QString();
}

// A kill a random delay after the anchor, on a clip of the length, with the
// destinations switched on.
struct KillPlan {
    const char* name;
    int runs;
    Anchor anchor;
    int minDelayMs;
    int maxDelayMs;
    int clipSeconds;
    bool toCard;
    bool toLocalFolder;
};

constexpr int kShortClip = 2;
// Long enough for an output that is copied in several chunks.
constexpr int kLongClip = 20;

constexpr KillPlan kKillPlans[] = {
    {"after start", 8, Anchor::Start, 0, 300, kShortClip, false, false},
    {"session patch", 12, Anchor::Converting, 0, 10, kShortClip, false, false},
    {"conversion", 14, Anchor::Converting, 0, 150, kShortClip, false, false},
    {"card transfer wait", 2, Anchor::CardPreparation, 0, 5000, kShortClip, true, false},
    {"card copy", 3, Anchor::CardCopying, 0, 4, kLongClip, true, false},
    {"local transfer wait", 2, Anchor::LocalPreparation, 0, 5000, kShortClip, false, true},
    {"local copy", 3, Anchor::LocalCopying, 0, 4, kLongClip, false, true},
    {"source deletion", 3, Anchor::LocalCopied, 0, 25, kShortClip, false, true},
};

// What the folder looked like when the kill struck.
QString phaseAtKill(const ProgramFolder& program, const QString& baseName)
{
    const QString output = program.output();
    const QString lastLine = output.trimmed().section(u'\n', -1);
    if (!QFile::exists(program.native(rec(baseName + QStringLiteral(".mpg")))))
        return QStringLiteral("after deleting the source");
    if (!output.contains(convertingStatus(baseName)))
        return QStringLiteral("start-up");
    if (lastLine.contains(GetRcString(MessageId::PreparingCardTransfer)))
        return QStringLiteral("card transfer: waiting");
    if (lastLine.contains(GetRcString(MessageId::PreparingLocalTransfer)))
        return QStringLiteral("local transfer: waiting");
    if (lastLine.contains(copyingTo(QStringLiteral("D:\\%1.wmv").arg(baseName))))
        return QFile::exists(program.native(QStringLiteral("d/%1.wmv").arg(baseName)))
            ? QStringLiteral("card transfer: copied")
            : QStringLiteral("card transfer: copying");
    if (lastLine.contains(copyingTo(QStringLiteral("C:\\Copies\\%1.wmv").arg(baseName))))
        return QFile::exists(program.native(QStringLiteral("c/Copies/%1.wmv").arg(baseName)))
            ? QStringLiteral("local transfer: copied, source not yet deleted")
            : QStringLiteral("local transfer: copying");
    if (lastLine.contains(idleStatus()))
        return QStringLiteral("after the job");
    if (hasBytes(program.native(rec(baseName + QStringLiteral(".wmv")))))
        return QStringLiteral("encoded, before the transfers");
    const QStringList partFiles = QDir(program.native(rec(QString())))
                                      .entryList({QStringLiteral(".tapemill-*.part")}, QDir::Files | QDir::Hidden);
    if (!partFiles.isEmpty())
        return QStringLiteral("encoding");
    return QStringLiteral("session patch or encoder start");
}

class FaultInjectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clips = new TempDir;
        for (int seconds : {kShortClip, kLongClip})
            makeMpeg2Clip(clip(seconds), ClipContent::VideoAndAudio, seconds);
    }
    static void TearDownTestSuite()
    {
        delete clips;
        clips = nullptr;
    }

    static QString clip(int seconds) { return clips->file(QStringLiteral("clip-%1.mpg").arg(seconds)); }

    static TempDir* clips;
    std::mt19937 random{kSeed};
    InvariantReport report;
    std::map<QString, int> killsByPhase;
};

TempDir* FaultInjectionTest::clips = nullptr;

TEST_F(FaultInjectionTest, KilledProgramLeavesNoBrokenFileAndFinishesOnRestart)
{
    std::vector<const KillPlan*> runs;
    for (const KillPlan& plan : kKillPlans)
        runs.insert(runs.end(), plan.runs, &plan);
    std::shuffle(runs.begin(), runs.end(), random);

    for (std::size_t run = 0; run < runs.size(); ++run) {
        const KillPlan& plan = *runs[run];
        const int delayMs = std::uniform_int_distribution<int>(plan.minDelayMs, plan.maxDelayMs)(random);
        const bool deleteSource = plan.toLocalFolder || std::bernoulli_distribution(0.5)(random);
        SCOPED_TRACE(QStringLiteral("run %1 (%2, %3 ms)").arg(run).arg(plan.name).arg(delayMs).toStdString());

        ProgramFolder program;
        program.declareRemovable(u'D');
        QDir().mkpath(program.native(QStringLiteral("c/Copies")));
        const QString baseName = QStringLiteral("run-%1").arg(run);
        ASSERT_TRUE(QFile::copy(clip(plan.clipSeconds), program.native(rec(baseName + QStringLiteral(".mpg")))));
        markWrittenLongAgo(program.native(rec(baseName + QStringLiteral(".mpg")))); // a finished recording
        program.writeSettings({{4, plan.toCard ? QStringLiteral("1") : QStringLiteral("0")},
                               {5, QStringLiteral("D")},
                               {11, deleteSource ? QStringLiteral("1") : QStringLiteral("0")},
                               {12, plan.toLocalFolder ? QStringLiteral("1") : QStringLiteral("0")},
                               {13, QStringLiteral("C:\\Copies")}});
        QFile session(program.native(QStringLiteral("c/Tapemill/PPC2002SMALL.WME")));
        ASSERT_TRUE(session.open(QIODevice::ReadOnly));
        const WatchedClip watched{baseName, double(plan.clipSeconds), plan.toCard, plan.toLocalFolder,
                                  program.settingsText(), session.readAll()};

        program.start();
        const QString anchor = anchorText(plan.anchor, baseName);
        ASSERT_TRUE(program.waitFor([&] { return program.output().contains(anchor); }, 60000))
            << program.output().toStdString() << program.errors().toStdString();
        program.runFor(delayMs);
        ASSERT_EQ(program.process().state(), QProcess::Running) << program.errors().toStdString();
        program.kill();
        ++killsByPhase[phaseAtKill(program, baseName)];
        checkFolder(program, watched, report);

        program.start();
        const QString output = program.native(rec(baseName + QStringLiteral(".wmv")));
        ASSERT_TRUE(program.waitFor(
            [&] {
                const QString text = program.output();
                return QFile::exists(output)
                    && text.lastIndexOf(idleStatus()) > text.lastIndexOf(convertingStatus(baseName));
            },
            60000))
            << program.output().toStdString() << program.errors().toStdString();
        program.kill();
        checkFolder(program, watched, report);
        report.check(isCompleteOutput(output, plan.clipSeconds),
                     QStringLiteral("run %1: the restart left no complete output").arg(run));
        EXPECT_EQ(report.violations, QStringList()) << "run " << run;
        report.violations.clear();
    }

    std::cout << "program killed in " << runs.size() << " runs, " << report.checks << " invariant checks\n";
    for (const auto& [phase, kills] : killsByPhase)
        std::cout << "  " << phase.toStdString() << ": " << kills << '\n';
}

// A save goes through a temporary file and a rename: a kill leaves the file
// as it was before the save or as it is after it.
TEST_F(FaultInjectionTest, KilledSettingsSaveLeavesOldOrNewValues)
{
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run) {
        const int delayMs = std::uniform_int_distribution<int>(0, 300)(random);
        SCOPED_TRACE(QStringLiteral("run %1 (%2 ms)").arg(run).arg(delayMs).toStdString());
        ProgramFolder program;
        program.writeSettings();
        const QByteArray written = program.settingsText();

        QProcess saver;
        saver.start(QStringLiteral(TAPEMILL_SETTINGS_WRITE_HELPER),
                    {program.native(QStringLiteral("c/Tapemill")), QString::number(kSettingsKey)});
        ASSERT_TRUE(saver.waitForStarted());
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << saver.readAllStandardError().toStdString();
        QThread::msleep(static_cast<unsigned long>(delayMs));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished());
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << saver.readAllStandardError().toStdString();

        const QList<QByteArray> saves = saver.readAllStandardOutput().split('\n');
        const int lastSave = saves.size() >= 2 ? saves[saves.size() - 2].toInt() : 0;
        auto afterSave = [&](int save) {
            return ini::withValue(written, "Do Not Edit", QByteArray::number(kSettingsKey),
                                  "save-" + QByteArray::number(save));
        };
        const QByteArray text = program.settingsText();
        report.check(text == afterSave(lastSave) || text == afterSave(lastSave + 1),
                     QStringLiteral("the settings file holds neither save %1 nor the next").arg(lastSave));
        EXPECT_EQ(report.violations, QStringList()) << text.toStdString();
        report.violations.clear();

        // The program takes the file as it is.
        program.start();
        EXPECT_TRUE(program.waitFor([&] { return program.output().contains(idleStatus()); }, 60000))
            << program.output().toStdString() << program.errors().toStdString();
        program.kill();
    }
    std::cout << "settings save killed in " << kRuns << " runs, " << report.checks << " invariant checks\n";
}

} // namespace
} // namespace tapemill::test
