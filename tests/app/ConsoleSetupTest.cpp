/*
 * Tests the console setup, which takes answers from command-line options or from typed lines on a
 * terminal, checks them as the settings dialog would, and saves them to the settings store only
 * when every check passes. Each test builds a ConsoleSetup over the fake platform's files and
 * drives, one input stream and one output stream, then reads the stored keys and the printed text.
 * The status is 0 when settings were saved and 2 when nothing was saved. Passing typed lines also
 * marks the run as a terminal, which makes the setup ask questions and list choices.
 */
#include "Catalogue.h"
#include "ConsoleSetup.h"
#include "FakePlatform.h"
#include "QtPrinters.h"
#include "session/SessionFile.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sstream>

namespace tapemill {
namespace {

// Drive C: holds the program's folder with the two session files and C:\Rec;
// E: is a card reader without a card, F: one with a card.
class ConsoleSetupTest : public ::testing::Test {
protected:
    // Both session files are written before any test runs, so the session-file list and the
    // default session have something to pick from.
    void SetUp() override
    {
        for (const char* name : {"PPC2002.WME", "PPC2002SMALL.WME"})
            WriteSessionText(fake.files, QStringLiteral("C:\\Tapemill\\") + QLatin1String(name),
                             QStringLiteral("<a bitrate=\"64000\"/>"));
        QDir().mkpath(fake.native(QStringLiteral("C:\\Rec")));
        // E: is removable but reports no medium; F: has one, with 123 MB free of 488 MB, which the
        // drive list prints as asserted below.
        fake.drives.addDrive(u'E', DriveType::Removable);
        fake.drives.setNoMedium(u'E');
        fake.drives.addDrive(u'F', DriveType::Removable, 123, 488);
    }

    // Runs the setup with the typed lines (a terminal when given) and the options.
    int setUp(const QMap<QString, QString>& options, std::optional<std::string> typed = std::nullopt)
    {
        // With no typed lines the stream is empty and the terminal flag is false, so every answer
        // must come from the options or from the defaults.
        std::istringstream in(typed.value_or(std::string()));
        // The buffer is cleared on each run, so printed() holds only the latest run even when a
        // test calls setUp several times.
        output.str({});
        return ConsoleSetup(platform, store, in, output, typed.has_value()).run(options);
    }

    // The "(missing)" default lets a test tell a key that was never written apart from one saved
    // as an empty string.
    QString stored(int key) const { return store.ReadSetting(key, QStringLiteral("(missing)")); }
    QString printed() const { return QString::fromLocal8Bit(output.str().c_str()); }

    test::FakePlatform fake;
    Platform platform = fake.platform();
    // The store sits in the fake's program folder, which is also where the default target folder
    // and session files point.
    SettingsStore store{fake.files, fake.programFolder};
    std::ostringstream output;
};

TEST_F(ConsoleSetupTest, OptionsAnswerEveryQuestionForScripts)
{
    // Options are written as a script would write them: "e" is stored as "E", "yes" and "y" become
    // "1", "no" becomes "0", and run mode "once" becomes "1".
    const int status = setUp({{"target-folder", "C:\\Rec"},
                              {"extension", "m2p"},
                              {"session-file", "C:\\Tapemill\\PPC2002.WME"},
                              {"memory-card", "yes"},
                              {"card-drive", "e"},
                              {"local-transfer", "no"},
                              {"delete-source", "y"},
                              {"run-mode", "once"}});
    ASSERT_EQ(status, 0) << printed().toStdString();
    // The extension m2p is not one of the listed ones, so it is stored as index 5 together with
    // kOtherExt "m2p". kLocalFolder is written empty because local transfer was answered no.
    const struct {
        int key;
        const char* value;
    } expected[] = {
        {key::kTargetFolder, "C:\\Rec"}, {key::kExtIndex, "5"},        {key::kOtherExt, "m2p"},
        {key::kSessionFile, "C:\\Tapemill\\PPC2002.WME"},              {key::kUseMemoryCard, "1"},
        {key::kCardDrive, "E"},          {key::kUseLocalFolder, "0"},  {key::kLocalFolder, ""},
        {key::kDeleteSource, "1"},       {key::kRunMode, "1"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(stored(e.key), QString::fromLatin1(e.value)) << e.key;
}

// A script (or a user unit) reads the outcome alone: no question, no list to
// choose from, no heading.
TEST_F(ConsoleSetupTest, WithoutATerminalOnlyTheOutcomeIsPrinted)
{
    // A session file whose audio format tag marks it as MP3, used by the last case to reach the
    // MP3 question.
    WriteSessionText(fake.files, QStringLiteral("C:\\Tapemill\\MP3.WME"),
                     QStringLiteral("<WMEncoder><WaveFormatEx wFormatTag=\"85\"/></WMEncoder>"));
    // The success line names the settings file by its native path, the same text for every case
    // that saves.
    const QString saved = QStringLiteral("Saved in %1.\n").arg(fake.native(store.settingsFilePath()));
    // A failure prints the catalogue message with its CRLF line breaks turned into LF, followed by
    // "Not saved."
    const auto failed = [](MessageId message) {
        return GetRcString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            + QStringLiteral("\nNot saved.\n");
    };
    const struct {
        const char* what;
        QMap<QString, QString> options;
        int status;
        QString output;
    } cases[] = {
        {"defaults", {}, 0, saved},
        {"every answer given",
         {{"target-folder", "C:\\Rec"}, {"memory-card", "yes"}, {"card-drive", "E"}, {"run-mode", "once"}},
         0,
         saved},
        {"a failing check", {{"target-folder", "C:\\Missing"}}, 2,
         failed(MessageId::TargetFolderIncorrect)},
        {"an answer that cannot be used", {{"memory-card", "maybe"}}, 2,
         QStringLiteral("Answer yes or no.\nNot saved: --memory-card needs a value that can be used.\n")},
        {"the MP3 question gets its safe answer unasked",
         {{"session-file", "C:\\Tapemill\\MP3.WME"}}, 2,
         failed(MessageId::Mp3Unavailable)},
    };
    // Each case runs on the same fixture, so a later case can see keys that an earlier case saved;
    // the statuses and outputs checked here do not depend on them.
    for (const auto& c : cases) {
        EXPECT_EQ(setUp(c.options), c.status) << c.what;
        EXPECT_EQ(printed(), c.output) << c.what;
    }
}

// What the running program does with settings saved meanwhile.
TEST_F(ConsoleSetupTest, ARunningProgramIsToldToReadTheSettingsAgain)
{
    // The notice is detected by this prefix only; the told cases also check how the message ends.
    const QString note = QStringLiteral("A Tapemill is running on this program folder");
    const struct {
        const char* what;
        InstanceLock::Outcome lock;
        QMap<QString, QString> options;
        std::optional<std::string> typed;
        bool told;
    } cases[] = {
        {"saved by a script", InstanceLock::Outcome::HeldByAnother, {}, std::nullopt, true},
        {"saved on a terminal", InstanceLock::Outcome::HeldByAnother, {}, std::string("\n\n\n\n\n\n\n"), true},
        {"nothing saved", InstanceLock::Outcome::HeldByAnother, {{"target-folder", "C:\\Missing"}}, std::nullopt,
         false},
        {"no program running", InstanceLock::Outcome::Acquired, {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The notice appears only when the lock is held by another instance and something was
        // actually saved. An acquired lock, or a failed check, leaves it out.
        fake.instanceLock.outcome = c.lock;
        setUp(c.options, c.typed);
        EXPECT_EQ(printed().contains(note), c.told) << c.what << ": " << printed().toStdString();
        if (c.told) {
            EXPECT_TRUE(printed().endsWith(QStringLiteral("or until Stop and then Settings are chosen in its menu.\n")))
                << c.what;
        }
    }
}

TEST_F(ConsoleSetupTest, WithoutAnswersTheDialogsDefaultsAreTakenAndChecked)
{
    // The default target folder is the program's folder, which passes.
    ASSERT_EQ(setUp({}), 0) << printed().toStdString();
    // Defaults: the target folder is the program folder, extension index 0, the smaller session
    // file, and run mode 0.
    EXPECT_EQ(stored(key::kTargetFolder), QStringLiteral("C:\\Tapemill"));
    EXPECT_EQ(stored(key::kExtIndex), QStringLiteral("0"));
    EXPECT_EQ(stored(key::kSessionFile), QStringLiteral("C:\\Tapemill\\PPC2002SMALL.WME"));
    EXPECT_EQ(stored(key::kRunMode), QStringLiteral("0"));
}

TEST_F(ConsoleSetupTest, FailingChecksSaveNothingAndSayWhy)
{
    const struct {
        QMap<QString, QString> options;
        int message;
    } cases[] = {
        {{{"target-folder", "C:\\Missing"}}, 1001},
        {{{"extension", ".m2p"}}, 1006},
        {{{"memory-card", "yes"}, {"card-drive", "none"}}, 1008},
        {{{"local-transfer", "yes"}, {"local-folder", "C:\\Tapemill"}, {"target-folder", "C:\\Tapemill"}}, 1012},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setUp(c.options), 2);
        EXPECT_TRUE(printed().contains(GetRcString(MessageId(c.message)))) << c.message;
        // kTargetFolder is never saved by a failing run, so finding it missing shows that none of
        // the answers were written.
        EXPECT_EQ(stored(key::kTargetFolder), QStringLiteral("(missing)"));
    }
}

TEST_F(ConsoleSetupTest, AnswersThatCannotBeUsedEndAScriptedSetup)
{
    // Each unusable answer stops a run without a terminal with status 2 and stores nothing.
    for (const auto& option : QList<std::pair<QString, QString>>{{"memory-card", "maybe"},
                                                                 {"run-mode", "sometimes"},
                                                                 {"target-folder", "/no/drive/holds/this"}}) {
        QMap<QString, QString> options{{option.first, option.second}, {"card-drive", "Q"}};
        EXPECT_EQ(setUp(options), 2) << option.first.toStdString();
        EXPECT_EQ(stored(key::kTargetFolder), QStringLiteral("(missing)"));
    }
    // A real drive letter still fails if the drive is not removable. A two-letter answer fails the
    // same check with the same message format.
    EXPECT_EQ(setUp({{"memory-card", "yes"}, {"card-drive", "C"}}), 2) << "C: is a fixed disk";
    EXPECT_TRUE(printed().contains(QStringLiteral("C is not a removable drive.")));
    EXPECT_EQ(setUp({{"memory-card", "yes"}, {"card-drive", "EF"}}), 2) << "a drive is one letter";
    EXPECT_TRUE(printed().contains(QStringLiteral("EF is not a removable drive.")));
}

TEST_F(ConsoleSetupTest, OnATerminalEachQuestionIsAskedWithItsCurrentValue)
{
    store.WriteSetting(key::kTargetFolder, QStringLiteral("C:\\Rec"));
    store.WriteSetting(key::kUseMemoryCard, QStringLiteral("1"));
    store.WriteSetting(key::kCardDrive, QStringLiteral("F"));
    // Run mode, target folder, extension, session file (a number picks from
    // the list), memory card (a wrong answer is asked again), drive, local
    // transfer, local folder as a Linux path, delete source.
    const std::string typed = "\n\navi\n1\nperhaps\nyes\n\nyes\n" + fake.native(QStringLiteral("C:\\Rec\\Out")).toStdString()
        + "\n\n";
    ASSERT_EQ(setUp({}, typed), 0) << printed().toStdString();
    // Each question shows its current value in brackets, taken here from the settings written
    // above.
    EXPECT_TRUE(printed().contains(QStringLiteral("Target Folder [C:\\Rec]: ")));
    EXPECT_TRUE(printed().contains(QStringLiteral("1) C:\\Tapemill\\PPC2002.WME")));
    EXPECT_TRUE(printed().contains(QStringLiteral("F:\\   (Free:    123 MB   / Total:    488 MB)")))
        << "the drive list as the dialog shows it";
    EXPECT_TRUE(printed().contains(QStringLiteral("Answer yes or no.")));
    EXPECT_EQ(stored(key::kTargetFolder), QStringLiteral("C:\\Rec"));
    EXPECT_EQ(stored(key::kExtIndex), QStringLiteral("2"));
    EXPECT_EQ(stored(key::kSessionFile), QStringLiteral("C:\\Tapemill\\PPC2002.WME"));
    EXPECT_EQ(stored(key::kCardDrive), QStringLiteral("F"));
    EXPECT_EQ(stored(key::kLocalFolder), QStringLiteral("C:\\Rec\\Out"));
}

TEST_F(ConsoleSetupTest, OnATerminalAFailingCheckAsksAgain)
{
    // Each round answers every question. The first round's target folder fails its check, so the
    // questions start again, and the second round names C:\Rec, which passes.
    const std::string firstRound = "\nC:\\Missing\n\n\nno\nno\nno\n\n";
    const std::string secondRound = "\nC:\\Rec\n\n\n\n\n\n\n";
    ASSERT_EQ(setUp({}, firstRound + secondRound), 0) << printed().toStdString();
    EXPECT_TRUE(printed().contains(GetRcString(MessageId::TargetFolderIncorrect)));
    EXPECT_EQ(stored(key::kTargetFolder), QStringLiteral("C:\\Rec"));
}

TEST_F(ConsoleSetupTest, AnUnreadableSettingsFileIsNamedAndKept)
{
    // The settings file is seeded with bytes the store cannot read as settings. The run must fail,
    // name the problem, and leave the bytes untouched.
    fake.writeFile(store.settingsFilePath(), QByteArray("\xFF\xFE[\0", 4));
    EXPECT_EQ(setUp({{"target-folder", "C:\\Rec"}}), 2);
    EXPECT_TRUE(printed().contains(QStringLiteral("it is UTF-16 text.")));
    EXPECT_EQ(fake.readFile(store.settingsFilePath()), QByteArray("\xFF\xFE[\0", 4));
}

} // namespace
} // namespace tapemill
