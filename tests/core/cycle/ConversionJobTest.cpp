/*
 * Tests the conversion job end to end through the controller: each test scripts the fake encoder,
 * drives, files, windows and clock, then calls startUp, whose first cycle converts D:\Rec\news.mpg
 * into news.wmv. Checks read back files, status texts and icons, log lines, notifications and the
 * record of encoder calls. ConversionJobTest covers copies, source deletion, work resumed by a
 * second controller built on the same platform, placeholders for failed recordings, set-up faults
 * retried every kSetUpRetrySeconds, and Stop, Exit or a new recording mid-encoding.
 * ConversionOutcomeTest and its parameterised subclasses check progress, the result's log line,
 * the proof needed before a source is deleted, and attention states that last until the user
 * removes the cause. Changes to the script during an encoding are made from onPoll callbacks,
 * because startUp runs the whole first cycle before it returns.
 */
#include "ControllerFixture.h"

#include <QDir>
#include <optional>

#include "Catalogue.h"
#include "Error.h"
#include "cycle/ConversionFailure.h"
#include "cycle/ConversionJob.h"
#include "cycle/EncoderRun.h"
#include "session/SessionFile.h"

namespace tapemill::test {
namespace {

// The next* members form a second program context that shares platform, settings and dialogs with
// the first, and whose view shares fake.power. A controller built on it after the first one exits
// therefore sees the same files, pending work and power state.
class ConversionJobTest : public ControllerFixture {
protected:
    // Runs before every test of this class and of NotificationsSettingTest, so news.mpg is in
    // place before any test writes settings or starts up.
    void SetUp() override
    {
        source = recording(QStringLiteral("news.mpg"));
        // With five polls the encoding lasts long enough for onPoll callbacks at poll 1 or 2 to
        // act mid-encoding; tests that need it never to finish, or to finish at once, override
        // this.
        fake.encoders.script.runningPolls = 5;
    }
    // With the default run mode the first cycle converts during startUp, so checks can follow the
    // call directly; overrides are written on top of the default settings.
    void startRunningAlways(const QMap<int, QString>& overrides = {})
    {
        writeSettings(overrides);
        startUp();
    }
    // One "Start" is recorded per encoding begun, whether it finished, failed or was stopped, and
    // the record spans both controllers in a test.
    int conversions() const { return encoderCalls().count(QStringLiteral("Start")); }
    // Converts with the card copy and the deletion of the source on, and
    // exits while the program waits before the card copy.
    void exitBeforeTheCardCopy()
    {
        // Drive E exists, so the card copy is due rather than skipped for a missing card.
        fake.drives.addDrive(u'E', DriveType::Removable, 100);
        writeSettings({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("E")},
                       {key::kDeleteSource, QStringLiteral("1")}});
        // The first sleep of the fake clock is taken as the wait before the card copy.
        fake.clock.onSleep = [this] {
            // Cleared before Exit so that any sleep during the exit does not call Exit again.
            fake.clock.onSleep = nullptr;
            controller.onMenu(MenuEntry::Exit);
        };
        startUp();
        // An exit from the menu gives code 0; a fatal end gives 1, as
        // FullTargetDriveEndsTheProgram shows.
        ASSERT_EQ(controller.exitCode(), 0);
    }
    // The program started anew on the same folders.
    void startAgain()
    {
        // Built only now, after the first controller has exited, so both never run together; Load
        // is then expected to finish what the first run left, which the tests that follow check.
        nextRun.emplace(next);
        nextRun->Load();
    }
    QByteArray output() const { return fake.readFile(kOutput); }

    // The output sits beside the source in the target folder with the wmv extension.
    const QString kOutput = QStringLiteral("D:\\Rec\\news.wmv");
    QString source;
    MainState nextState;
    FakeMainWindow nextView{fake.power};
    ProgramContext next{platform, nextState, settings, nextView, dialogs};
    // Left empty until startAgain, so tests that do not restart never build a second controller.
    std::optional<MainController> nextRun;
};

TEST_F(ConversionJobTest, NormalConversion)
{
    startRunningAlways();
    EXPECT_EQ(output(), "converted");
    // The session file handed to the encoder is where the input and output paths are written, so
    // both are read back from it.
    const QString session = ReadSessionText(fake.files, kSession);
    EXPECT_EQ(GetAttributeValue(session, QStringLiteral("InputSource")), source);
    EXPECT_EQ(GetAttributeValue(session, QStringLiteral("LocalFileName")), kOutput);
    EXPECT_TRUE(view.statusTexts().contains(QStringLiteral("Converting D:\\Rec\\news.mpg into a wmv file.")));
    EXPECT_EQ(view.statusBox, QStringLiteral("All mpg files in D:\\Rec are already converted."));
    EXPECT_EQ(view.lastStatus(), view.statusBox);
    EXPECT_TRUE(view.menuEnabled[MenuEntry::Settings]);
    EXPECT_TRUE(exists(source)) << "the source stays unless asked otherwise";
    // The calls at index 2 to 4 are the creation, session load and start of this encoding; the
    // earlier entries are not checked here.
    EXPECT_EQ(encoderCalls().mid(2, 3),
              QStringList({QStringLiteral("Create WMEncEng.WMEncoder"), QStringLiteral("Load ") + kSession,
                           QStringLiteral("Start")}));
    EXPECT_EQ(encoderCalls().last(), QStringLiteral("Release"));
}

// The sleep inhibit is sampled inside the encoding by onPoll and again after startUp returns, so
// it must cover the conversion and be released afterwards.
TEST_F(ConversionJobTest, HeldWhileConvertingSoSuspendIsRefused)
{
    writeSettings();
    bool inhibitedWhileEncoding = false;
    fake.encoders.script.onPoll = [&](int) { inhibitedWhileEncoding = fake.power.sleepInhibited(); };
    startUp();
    EXPECT_TRUE(inhibitedWhileEncoding);
    EXPECT_FALSE(fake.power.sleepInhibited());
}

TEST_F(ConversionJobTest, TransfersAndSourceDeletion)
{
    // Drive E is removable, as the card drive must be.
    fake.drives.addDrive(u'E', DriveType::Removable, 100);
    // Gives D:\Copies a file so the local folder exists before the copy.
    fake.writeFile(QStringLiteral("D:\\Copies\\keep.txt"), "x");
    startRunningAlways({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("E")},
                        {key::kUseLocalFolder, QStringLiteral("1")}, {key::kLocalFolder, QStringLiteral("D:\\Copies")},
                        {key::kDeleteSource, QStringLiteral("1")}});
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), "converted");
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Copies\\news.wmv")), "converted");
    // Deleted only after the output and both copies are in place.
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(output(), "converted");
    EXPECT_TRUE(view.statusTexts().contains(QStringLiteral("Preparing transferring to a memory card.")));
    EXPECT_TRUE(view.statusTexts().contains(QStringLiteral("Preparing transferring to a local folder.")));
}

// The exit during the wait before the card copy leaves the copy and the deletion undone; the
// source stays because its deletion waits on that copy. The second start makes the copy, deletes
// the source and does not encode again.
TEST_F(ConversionJobTest, CopiesAndADeletionLeftUndoneByAnExitAreDoneOnTheNextStart)
{
    exitBeforeTheCardCopy();
    EXPECT_FALSE(exists(QStringLiteral("E:\\news.wmv")));
    EXPECT_TRUE(exists(source)) << "kept until its copy is made";

    startAgain();
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), "converted");
    EXPECT_FALSE(exists(source));
    // Counted over both runs: only the first run's encoding.
    EXPECT_EQ(conversions(), 1) << "the output is not made again";
    EXPECT_FALSE(exists(QStringLiteral("C:\\Tapemill\\Tapemill.pending"))) << "nothing is left to do";
}

// The output is replaced by a file with other content, so the second start drops the pending copy
// and deletion, keeps the source and logs why once.
TEST_F(ConversionJobTest, WhatIsLeftUndoneIsDroppedWhenTheOutputIsNoLongerTheOneMade)
{
    exitBeforeTheCardCopy();
    // Removed and written again so the file at kOutput is a new one, not the output the first run
    // made.
    fake.files.remove(kOutput);
    fake.writeFile(kOutput, "edited by someone");

    startAgain();
    EXPECT_FALSE(exists(QStringLiteral("E:\\news.wmv")));
    EXPECT_TRUE(exists(source));
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("is no longer the output it made")).size(), 1);
}

// Without drive E the card copy waits a total of 5000 ms on the fake clock and then gives up; the
// output itself is still made.
TEST_F(ConversionJobTest, MissingCardWaitsAndCopiesNothing)
{
    startRunningAlways({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("E")}});
    EXPECT_EQ(fake.clock.sleptMs(), 5000);
    EXPECT_EQ(output(), "converted");
}

TEST_F(ConversionJobTest, FailedTransferKeepsTheOutputAndTheSource)
{
    // D:\Gone does not exist, so the local copy fails, and with it the deletion of the source.
    startRunningAlways({{key::kUseLocalFolder, QStringLiteral("1")}, {key::kLocalFolder, QStringLiteral("D:\\Gone")},
                        {key::kDeleteSource, QStringLiteral("1")}});
    EXPECT_EQ(output(), "converted") << "the placeholder never replaces a finished output";
    EXPECT_TRUE(exists(source));
}

// Both a refused input and a decode failure mark the recording with an empty output and an
// attention status. The second tick checks that the marked recording is not offered again and that
// the failure status stays.
TEST_F(ConversionJobTest, OnlyAnUnreadableRecordingGetsAnEmptyPlaceholder)
{
    struct Case {
        const char* name;
        void (*script)(EncoderScript&);
    } cases[] = {
        {"input refused", [](EncoderScript& s) { s.failStart = true; }},
        {"decoding failed", [](EncoderScript& s) { s.failAfterPolls = 2; }},
    };
    writeSettings();
    startUp();
    // Taken after startUp has converted news.mpg, so each case starts from a script that works.
    const EncoderScript working = fake.encoders.script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the placeholder or output of the last case, so news.mpg is offered to the
        // encoder again.
        fake.files.remove(kOutput);
        fake.encoders.script = working;
        c.script(fake.encoders.script);
        const int started = conversions();
        tick();
        EXPECT_TRUE(exists(kOutput));
        EXPECT_EQ(output(), "");
        EXPECT_FALSE(state.bInCycle);
        EXPECT_TRUE(view.statusBox.startsWith(QStringLiteral("D:\\Rec\\news.mpg could not be converted (")))
            << view.statusBox.toStdString();
        EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Attention);
        tick();
        // At most one more Start, since a refused input may fail before or after its Start is
        // recorded.
        EXPECT_LE(conversions(), started + 1) << "a failed file is not offered again";
        EXPECT_FALSE(view.statusBox.contains(QStringLiteral("already converted")))
            << "the failure is said until a conversion succeeds";
    }
    // Only a later conversion that succeeds brings back the usual status, even though news.mpg
    // still carries its placeholder.
    recording(QStringLiteral("later.mpg"));
    fake.encoders.script = working;
    ticksUntilSettled();
    EXPECT_EQ(view.statusBox, QStringLiteral("All mpg files in D:\\Rec are already converted."));
}

// A recording that can be neither converted nor marked (a folder appeared
// under its output's name) is said in the status on every tick, until it is
// gone or a later conversion succeeds.
TEST_F(ConversionJobTest, ARecordingLeftAloneIsSaidUntilItIsGoneOrAConversionSucceeds)
{
    struct Case {
        const char* name;
        bool deleted; // else another recording is converted
    } cases[] = {
        {"a later conversion succeeds", false},
        {"the recording is deleted", true},
    };
    writeSettings();
    startUp();
    const EncoderScript working = fake.encoders.script;
    const QString allConverted = QStringLiteral("All mpg files in D:\\Rec are already converted.");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // bad0, then bad1, so each case has its own recording and output path.
        const QString name = QStringLiteral("bad%1").arg(i++);
        const QString bad = recording(name + QStringLiteral(".mpg"));
        fake.encoders.script.failAfterPolls = 2;
        // A folder appears at the output path on poll 1, so when decoding fails on poll 2 no
        // placeholder can be written and the recording is left alone.
        fake.encoders.script.onPoll = [&](int poll) {
            if (poll == 1)
                QDir().mkpath(fake.native(kTarget + u'\\' + name + QStringLiteral(".wmv")));
        };
        ticksUntilSettled();
        // With the working script back, three ticks show that the bad recording is not converted
        // and its status stays.
        fake.encoders.script = working;
        ticks(3);
        EXPECT_TRUE(view.statusBox.startsWith(bad + QStringLiteral(" could not be converted (")))
            << view.statusBox.toStdString();
        EXPECT_TRUE(view.statusBox.contains(QStringLiteral("left alone")));
        EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Attention);

        // In both cases the folder at the bad output path stays; the status recovers because the
        // recording is gone or because a later conversion succeeded.
        if (c.deleted)
            fake.files.remove(bad);
        else
            recording(QStringLiteral("good.mpg"));
        ticksUntilSettled();
        EXPECT_EQ(view.statusBox, allConverted);
    }
}

TEST_F(ConversionJobTest, AFailureMarksNothingInAFolderPutInThePlaceOfTheOneTried)
{
    // The encoding fails on poll 2, after the folder has moved on poll 1.
    writeSettings();
    fake.encoders.script.failAfterPolls = 2;
    fake.encoders.script.onPoll = [&](int poll) {
        if (poll != 1)
            return;
        // The target folder moves away during the encoding, and a new D:\Rec holds another
        // news.mpg with other content.
        ASSERT_TRUE(QDir().rename(fake.native(kTarget), fake.native(QStringLiteral("D:\\Moved"))));
        recording(QStringLiteral("news.mpg"), "another recording");
    };
    startUp();
    EXPECT_FALSE(exists(kOutput)) << "the other recording of that name is not marked";
    // The tick works in the folder it opened, wherever that went: the
    // placeholder marks the recording that was tried, beside it.
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Moved\\news.wmv")), QByteArray());
}

// Faults in creating the encoder, loading the session or reading while encoding put no
// placeholder, say "cannot be converted for now" and are retried on their own. Ticks are two
// seconds apart (5 * kSetUpRetrySeconds / 4 ticks are two and a half retry times), so
// kSetUpRetrySeconds / 2 ticks make one retry time.
TEST_F(ConversionJobTest, AFaultOfTheSetUpMarksNothingAndIsTriedAgainLater)
{
    struct Case {
        const char* name;
        void (*script)(EncoderScript&);
    } cases[] = {
        {"encoder cannot be created", [](EncoderScript& s) { s.refuseCreation = true; }},
        {"session refused", [](EncoderScript& s) { s.failLoad = true; }},
        {"I/O error while encoding", [](EncoderScript& s) { s.ioErrorAfterPolls = 2; }},
    };
    writeSettings();
    startUp();
    const EncoderScript working = fake.encoders.script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(fake.encoders.script);
        // Cleared per case so the once-only log check counts only this case's lines.
        fake.log.lines.clear();
        const QString second = recording(QStringLiteral("second.mpg"));
        // Creations before this case, so later counts measure only its tries.
        const int created = encoderCalls().count(QStringLiteral("Create WMEncEng.WMEncoder"));
        ticksUntilSettled();
        EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\second.wmv"))) << "nothing marks the recording";
        EXPECT_TRUE(view.statusBox.startsWith(QStringLiteral("D:\\Rec\\second.mpg cannot be converted for now: ")))
            << view.statusBox.toStdString();
        EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Attention);
        const int tried = encoderCalls().count(QStringLiteral("Create WMEncEng.WMEncoder")) - created;

        // One tick short of a retry time: no retry yet. The two ticks that follow pass it, and the
        // retry fails again with the same script.
        ticks(kSetUpRetrySeconds / 2 - 1);
        EXPECT_EQ(encoderCalls().count(QStringLiteral("Create WMEncEng.WMEncoder")) - created, tried)
            << "no retry before its time";
        ticks(2);
        EXPECT_GT(encoderCalls().count(QStringLiteral("Create WMEncEng.WMEncoder")) - created, tried) << "tried again";
        EXPECT_EQ(fake.log.linesWith(QStringLiteral("Cannot convert D:\\Rec\\second.mpg for now")).size(), 1)
            << "logged once while the reason stays";
        // notifications.out holds the notifications still shown: one, about the held recording.
        EXPECT_EQ(fake.notifications.out, QStringList{QStringLiteral("held D:\\Rec\\second.mpg")})
            << "the user hears of it once";

        fake.encoders.script = working;
        // Half a retry time plus one tick reaches the next retry, which now succeeds with the
        // working script.
        ticks(kSetUpRetrySeconds / 2 + 1);
        EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\second.wmv")), "converted") << "resumed by itself";
        EXPECT_EQ(view.statusBox, QStringLiteral("All mpg files in D:\\Rec are already converted."));
        EXPECT_TRUE(fake.notifications.out.isEmpty()) << "taken down once mended";
        // Both files are removed so the next case again starts with only news.mpg converted.
        fake.files.remove(second);
        fake.files.remove(QStringLiteral("D:\\Rec\\second.wmv"));
    }
}

// The user knows the recordings by their Windows paths: a fault that names
// a file by its Linux path is said with the Windows one.
TEST_F(ConversionJobTest, AFaultIsSaidWithWindowsPaths)
{
    writeSettings();
    // The thrown message names the recording by its host path from fake.native; the status and the
    // single log line must show it with D:\Rec instead.
    fake.encoders.script.onPoll = [this](int poll) {
        if (poll == 2)
            throw Error(QStringLiteral("Cannot read %1: Input/output error").arg(fake.native(source)));
    };
    startUp();
    const QString said = QStringLiteral("Cannot read D:\\Rec\\news.mpg: Input/output error");
    EXPECT_TRUE(view.statusBox.contains(said)) << view.statusBox.toStdString();
    EXPECT_EQ(fake.log.linesWith(said).size(), 1) << fake.log.lines.join(u'\n').toStdString();
}

// The setting turns the desktop notifications off; a missing one leaves
// them on.
struct NotificationsCase {
    // Used as the instance name by the name generator of INSTANTIATE_TEST_SUITE_P.
    const char* what;
    const char* stored; // nullptr: not in the file
    bool notified;
};

// Derives from ConversionJobTest so its SetUp still places news.mpg.
class NotificationsSettingTest : public ConversionJobTest, public ::testing::WithParamInterface<NotificationsCase> {};

TEST_P(NotificationsSettingTest, DecidesWhetherTheUserIsNotified)
{
    const NotificationsCase& c = GetParam();
    writeSettings();
    // Written after writeSettings, so a null stored value leaves the key absent from the file.
    if (c.stored)
        settings.WriteSetting(key::kNotifications, QLatin1String(c.stored));
    QDir().mkpath(fake.native(kOutput)); // in the way: the recording is held
    startUp();
    // Stops the test if the held path was never reached, since the notification check would then
    // mean nothing.
    ASSERT_TRUE(view.statusBox.contains(QStringLiteral("in the way"))) << view.statusBox.toStdString();
    EXPECT_EQ(!fake.notifications.out.isEmpty(), c.notified);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationsSettingTest,
                         ::testing::Values(NotificationsCase{"Missing", nullptr, true},
                                           NotificationsCase{"On", "1", true}, NotificationsCase{"Off", "0", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Stop on poll 2 stops and resets the encoder, leaves neither output nor placeholder, and ends the
// tick before second.mpg. After Start, one tick converts news.mpg again.
TEST_F(ConversionJobTest, StopDuringConversionLeavesNoOutputAndNoPlaceholder)
{
    writeSettings();
    recording(QStringLiteral("second.mpg"));
    fake.encoders.script.onPoll = [this](int poll) {
        if (poll == 2)
            controller.onMenu(MenuEntry::Stop);
    };
    startUp();
    EXPECT_FALSE(exists(kOutput));
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\second.wmv"))) << "the tick ends at the next file";
    EXPECT_EQ(conversions(), 1);
    EXPECT_TRUE(encoderCalls().contains(QStringLiteral("stop")));
    EXPECT_TRUE(encoderCalls().contains(QStringLiteral("Reset")));
    EXPECT_FALSE(state.bInCycle);

    fake.encoders.script.onPoll = nullptr;
    controller.onMenu(MenuEntry::Start);
    tick();
    EXPECT_EQ(output(), "converted") << "converted again after Start";
}

// The encoder ignores the stop that a new recording, seen on poll 2, asks for, and it never
// finishes on its own. The job must give up waiting, log "did not stop" and treat the file as
// cancelled, not failed.
TEST_F(ConversionJobTest, AStopThatTimesOutIsStillNoFailure)
{
    writeSettings();
    QString live;
    fake.encoders.script.ignoreStop = true;
    fake.encoders.script.runningPolls = 1000000;
    fake.encoders.script.onPoll = [&](int poll) {
        if (poll == 2) {
            live = recording(QStringLiteral("live.mpg"));
            fake.writers.setBeingWritten(live, true);
        }
    };
    startUp();
    EXPECT_FALSE(exists(kOutput)) << "a cancelled file gets no placeholder";
    EXPECT_FALSE(fake.log.linesWith(QStringLiteral("did not stop")).isEmpty());
    // With the recorder done and the script restored, one tick converts the file.
    fake.writers.setBeingWritten(live, false);
    fake.encoders.script.ignoreStop = false;
    fake.encoders.script.runningPolls = 5;
    fake.encoders.script.onPoll = nullptr;
    tick();
    EXPECT_EQ(output(), "converted");
}

// A folder at news.wmv holds only news.mpg; other.mpg is still converted. The held recording is
// tried at start-up and again each retry time: two retries within two and a half retry times, each
// creating an encoder.
TEST_F(ConversionJobTest, AFolderUnderTheOutputNameHoldsOnlyThatRecording)
{
    writeSettings();
    QDir().mkpath(fake.native(kOutput));
    recording(QStringLiteral("other.mpg"));
    startUp();
    ticks(5 * kSetUpRetrySeconds / 4); // two and a half retry times
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\other.wmv")), "converted") << "the others go on";
    EXPECT_EQ(conversions(), 1) << "the folder is found before any encoding";
    EXPECT_EQ(encoderCalls().count(QStringLiteral("Create WMEncEng.WMEncoder")), 1 + 1 + 3)
        << "one check at start-up, the other recording, and one try every retry time";
    EXPECT_TRUE(exists(source));
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("in the way of the output")).size(), 1);
    EXPECT_TRUE(view.statusBox.contains(QStringLiteral("D:\\Rec\\news.wmv is in the way of the output")))
        << view.statusBox.toStdString();

    // Once the folder is gone, half a retry time of ticks reaches the next try, which converts.
    QDir().rmdir(fake.native(kOutput));
    ticks(kSetUpRetrySeconds / 2);
    EXPECT_EQ(output(), "converted");
    EXPECT_EQ(view.statusBox, QStringLiteral("All mpg files in D:\\Rec are already converted."));
}

// A recording that starts during an encoding cancels it. The status box gets the three-line notice
// with CRLF breaks, and the last line stays as the status until the recording is finished.
TEST_F(ConversionJobTest, NewRecordingCancelsAndTheFileIsConvertedLater)
{
    writeSettings();
    QString live;
    fake.encoders.script.onPoll = [&](int poll) {
        if (poll == 2) {
            live = recording(QStringLiteral("live.mpg"));
            fake.writers.setBeingWritten(live, true);
        }
    };
    startUp();
    EXPECT_FALSE(exists(kOutput));
    EXPECT_TRUE(view.statusBoxHistory.contains(
        QStringLiteral("Detecting D:\\Rec\\live.mpg is being recorded.\r\n"
                       "Conversion of D:\\Rec\\news.mpg is canceled.\r\n"
                       "Restart conversion after recording of D:\\Rec\\live.mpg is finished.")));
    EXPECT_TRUE(view.statusTexts().contains(
        QStringLiteral("Restart conversion after recording of D:\\Rec\\live.mpg is finished.")));

    fake.encoders.script.onPoll = nullptr;
    tick();
    EXPECT_FALSE(exists(kOutput)) << "nothing is converted while the recording runs";
    fake.writers.setBeingWritten(live, false);
    ticks(2); // past the settle time after the recorder closed it
    EXPECT_EQ(output(), "converted");
}

// On poll 2 drive D drops to 400 MB, below the 500 MB the message names. The program shows the
// box, sends the same text as a notification, resets the encoder and ends with code 1, keeping the
// source and writing no output.
TEST_F(ConversionJobTest, FullTargetDriveEndsTheProgram)
{
    writeSettings();
    fake.encoders.script.onPoll = [this](int poll) {
        if (poll == 2)
            fake.drives.setFreeMegabytes(u'D', 400);
    };
    startUp();
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text,
              QStringLiteral("Since D drive doesn't have sufficient space(at leasr 500MB), the program terminates."));
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::Critical);
    ASSERT_EQ(fake.notifications.shown.size(), 1) << "heard of away from the screen too";
    EXPECT_EQ(fake.notifications.shown[0].body, fake.messageBoxes.shown()[0].text);
    EXPECT_EQ(controller.exitCode(), 1);
    EXPECT_FALSE(exists(kOutput));
    EXPECT_TRUE(exists(source));
    EXPECT_TRUE(encoderCalls().contains(QStringLiteral("Reset")));
}

TEST_F(ConversionJobTest, FreeSpaceIsRoundedHalfToEven)
{
    writeSettings();
    // Loaded first so the context knows the target drive whose free space is checked.
    SettingsLoader(context).LoadSettings();
    const struct {
        double megabytes;
        bool enough;
    } cases[] = {{499.0, false}, {499.5, true}, {500.0, true}, {500.5, true}, {100000, true}};
    for (const auto& c : cases) {
        fake.drives.setFreeMegabytes(u'D', c.megabytes);
        EXPECT_EQ(HasEnoughFreeSpace(context), c.enough) << c.megabytes;
    }
    // A drive without a medium never counts as having enough space.
    fake.drives.setNoMedium(u'D');
    EXPECT_FALSE(HasEnoughFreeSpace(context));
}

TEST_F(ConversionJobTest, EncodingFinishedBeforeSeenRunningStillCompletes)
{
    // The encoder is done at its first poll and is never seen running; the job must still take the
    // output as finished.
    fake.encoders.script.runningPolls = 0;
    startRunningAlways();
    EXPECT_EQ(output(), "converted");
    EXPECT_FALSE(state.bInCycle);
}

// Stop on poll 2 is ignored by an encoder that would run for a million polls. The job must give up
// waiting after a bounded time on the fake clock, leave no output and end the cycle.
TEST_F(ConversionJobTest, EncoderThatNeverStopsDoesNotHoldTheJob)
{
    writeSettings();
    fake.encoders.script.runningPolls = 1000000;
    fake.encoders.script.ignoreStop = true;
    fake.encoders.script.onPoll = [this](int poll) {
        if (poll == 2)
            controller.onMenu(MenuEntry::Stop);
    };
    startUp();
    EXPECT_FALSE(exists(kOutput)) << "a stopped file is no failure";
    EXPECT_FALSE(state.bInCycle);
    EXPECT_GE(fake.clock.now(), QDateTime(QDate(2026, 12, 12), QTime(10, 0, 30)));
}

TEST_F(ConversionJobTest, NestedTickDuringConversionOnlyDismissesTheRecorderDialog)
{
    writeSettings();
    recording(QStringLiteral("second.mpg"));
    // A dialog window with an OK button child, found by class and title, is what each tick
    // dismisses.
    const auto dialog = fake.windows.addWindow(QStringLiteral("#32770"), QStringLiteral("予約マネージャー"));
    fake.windows.addWindow(QStringLiteral("Button"), QStringLiteral("OK"), dialog);
    int startsSeenInside = -1;
    // The guard lets onTimer be called inside the encoding only once. The nested tick must start
    // no encoding, since the outer one is still running, and only dismiss the dialog.
    fake.encoders.script.onPoll = [&](int poll) {
        if (poll == 2 && startsSeenInside < 0) {
            controller.onTimer();
            startsSeenInside = conversions();
        }
    };
    startUp();
    EXPECT_EQ(startsSeenInside, 1);
    EXPECT_EQ(fake.windows.posted.size(), 6) << "once by the outer tick, once by the nested one";
    // The second encoding is second.mpg, converted by the outer tick after news.mpg.
    EXPECT_EQ(conversions(), 2);
}

TEST_F(ConversionJobTest, ExitDuringConversionLeavesNoOutputBehind)
{
    writeSettings();
    // Exit on poll 2 must leave no partial output and must release the sleep inhibit taken for the
    // encoding.
    fake.encoders.script.onPoll = [this](int poll) {
        if (poll == 2)
            controller.onMenu(MenuEntry::Exit);
    };
    startUp();
    EXPECT_EQ(controller.exitCode(), 0);
    EXPECT_FALSE(exists(kOutput));
    EXPECT_FALSE(fake.power.sleepInhibited());
}

} // namespace
} // namespace tapemill::test

namespace tapemill::test {
namespace {

// Unlike ConversionJobTest, SetUp leaves the encoder script at its defaults, so each test sets the
// polls, progress or tally it needs.
class ConversionOutcomeTest : public ControllerFixture {
protected:
    void SetUp() override { source = recording(QStringLiteral("news.mpg")); }

    QString source;
};

// Forty polls over a 40 s recording give a series of progress lines. The percentage before '%'
// never falls and ends at 100%, and a time left is shown once it can be estimated. The log's "9
// bytes" is the length of the fake output "converted".
TEST_F(ConversionOutcomeTest, ProgressRisesToTheWholeAndTheLogTellsTheResult)
{
    fake.encoders.script.runningPolls = 40;
    fake.encoders.script.progress.durationSeconds = 40;
    writeSettings();
    startUp();
    ASSERT_FALSE(view.progressLines.isEmpty());
    EXPECT_EQ(view.progressLines.last(), QStringLiteral("100%"));
    int last = -1;
    for (const QString& line : view.progressLines) {
        const int percent = line.section(u'%', 0, 0).toInt();
        EXPECT_GE(percent, last) << line.toStdString();
        last = percent;
    }
    EXPECT_TRUE(view.progressLines.filter(QStringLiteral("left")).size() > 0) << "a time left once it can be told";
    const QStringList converted = fake.log.linesWith(QStringLiteral("Converted D:\\Rec\\news.mpg into D:\\Rec\\news.wmv"));
    ASSERT_EQ(converted.size(), 1);
    EXPECT_TRUE(converted[0].contains(QStringLiteral("40.0 s of recording, 9 bytes"))) << converted[0].toStdString();
}

// A stalled encoder that would run for a million polls is stopped, marked with an empty
// placeholder and logged once.
TEST_F(ConversionOutcomeTest, AnEncoderThatMakesNoProgressFailsTheJob)
{
    fake.encoders.script.runningPolls = 1000000;
    fake.encoders.script.stall = true;
    writeSettings();
    startUp();
    EXPECT_TRUE(exists(QStringLiteral("D:\\Rec\\news.wmv")));
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "") << "marked as failed";
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("made no progress")).size(), 1);
    EXPECT_TRUE(encoderCalls().contains(QStringLiteral("stop")));
}

// The source goes only once the output proves to hold what was read.
struct ProofCase {
    const char* what;
    void (*damage)(EncoderTally&);
    // nullptr means the output proves the conversion and the source may go.
    const char* logged; // what the output lacks; none when it proves the conversion
};

class ProofTest : public ConversionOutcomeTest, public ::testing::WithParamInterface<ProofCase> {};

// The damage changes only seconds or the read-to-end flag, so every case logs 150 pictures read
// and written. The source survives exactly when a lack is logged, and three more ticks neither
// delete it nor encode it again.
TEST_P(ProofTest, AnOutputThatHoldsLessThanWasReadKeepsTheSource)
{
    const ProofCase& c = GetParam();
    c.damage(fake.encoders.script.tally);
    writeSettings({{key::kDeleteSource, QStringLiteral("1")}});
    startUp();
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted");
    EXPECT_EQ(exists(source), c.logged != nullptr);
    const QStringList converted = fake.log.linesWith(QStringLiteral("Converted D:\\Rec\\news.mpg"));
    ASSERT_EQ(converted.size(), 1);
    EXPECT_TRUE(converted[0].contains(QStringLiteral("150 pictures read, 150 written, 0 packets skipped")))
        << converted[0].toStdString();
    if (!c.logged)
        return;
    EXPECT_EQ(fake.log.linesWith(QLatin1String(c.logged)).size(), 1) << fake.log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(view.statusBox.startsWith(QStringLiteral("D:\\Rec\\news.mpg was converted only in part (")))
        << view.statusBox.toStdString();
    EXPECT_EQ(fake.notifications.shown.size(), 1);
    ticks(3);
    EXPECT_TRUE(exists(source)) << "kept for good";
    EXPECT_EQ(encoderCalls().count(QStringLiteral("Start")), 1);
}

// 150 pictures are read in 5.0 s. A written length of 4.85 s still counts as whole, while 2.5 s of
// pictures or 1 s of sound is short.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProofTest,
    ::testing::Values(
        ProofCase{"Whole", [](EncoderTally&) {}, nullptr},
        ProofCase{"RoundedAtTheFrameRate", [](EncoderTally& t) { t.writtenSeconds = 4.85; }, nullptr},
        ProofCase{"NotReadToItsEnd", [](EncoderTally& t) { t.readToEnd = false; },
                  "the recording was not read to its end"},
        ProofCase{"PicturesShort", [](EncoderTally& t) { t.writtenSeconds = 2.5; },
                  "it holds 2.5 s of the 5.0 s of pictures read"},
        ProofCase{"SoundShort", [](EncoderTally& t) { t.soundWrittenSeconds = 1; },
                  "it holds 1.0 s of the 5.0 s of sound read"}),
    [](const auto& info) { return std::string(info.param.what); });

// With no card the copy cannot land, so the source is kept. While it waits, five ticks add no
// further "Not copied" line and a single notification whose action points at Tapemill.log. The
// tick after drive E appears makes the copy, deletes the source, takes the notification down and
// clears the pending file without encoding again.
TEST_F(ConversionOutcomeTest, ACopyThatDidNotLandIsMadeOnceTheCardIsThereAndOnlyThenIsTheSourceDeleted)
{
    writeSettings({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("E")},
                   {key::kDeleteSource, QStringLiteral("1")}});
    startUp();
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted");
    EXPECT_TRUE(exists(source)) << "no card, no copy: the source stays";
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("Kept the source D:\\Rec\\news.mpg for now: no copy reached the memory card")).size(),
              1);
    ticks(5);
    EXPECT_TRUE(exists(source));
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("Not copied D:\\Rec\\news.wmv to E:\\")).size(), 1)
        << "a copy waits quietly for its card";
    ASSERT_EQ(fake.notifications.shown.size(), 1) << "the user hears of it once";
    EXPECT_TRUE(fake.notifications.shown[0].body.contains(QStringLiteral("no copy reached the memory card")));
    ASSERT_TRUE(fake.notifications.shown[0].action);
    EXPECT_TRUE(fake.notifications.shown[0].action->nativePath.endsWith(QStringLiteral("/Tapemill.log")));

    fake.drives.addDrive(u'E', DriveType::Removable);
    tick();
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), "converted");
    EXPECT_FALSE(exists(source)) << "deleted once every copy landed";
    EXPECT_TRUE(fake.notifications.out.isEmpty()) << "its notification is taken down";
    EXPECT_FALSE(exists(QStringLiteral("C:\\Tapemill\\Tapemill.pending"))) << "nothing is left to do";
    EXPECT_EQ(encoderCalls().count(QStringLiteral("Start")), 1);
}

// What only the user can mend keeps the attention icon, with its reason
// whole, until the cause is gone; then the status is the usual one again.
struct NeedsUserCase {
    const char* what;
    QMap<int, QString> settings;
    void (*cause)(EncoderScript&);
    const char* said; // in the reason the tray gives
    void (*mend)(FakePlatform&, const QString& source);
};

class NeedsUserTest : public ConversionOutcomeTest, public ::testing::WithParamInterface<NeedsUserCase> {};

// Two ticks after start-up there must be exactly one attention reason, and the icon must not be
// Stopped. After the mend and two more ticks the reason, its notification and the attention icon
// are gone.
TEST_P(NeedsUserTest, TheUserIsNeededUntilTheCauseIsGone)
{
    const NeedsUserCase& c = GetParam();
    c.cause(fake.encoders.script);
    writeSettings(c.settings);
    startUp();
    ticks(2);
    ASSERT_EQ(view.attention.size(), 1) << view.attention.join(u'\n').toStdString();
    EXPECT_TRUE(view.attention[0].contains(QLatin1String(c.said))) << view.attention[0].toStdString();
    EXPECT_NE(view.statuses.last().iconId, StatusIcon::Stopped) << "not the icon of a Stop";
    EXPECT_EQ(fake.notifications.out.size(), 1);

    // A default script so that nothing in the encoder keeps the cause alive during the mend ticks.
    fake.encoders.script = EncoderScript{};
    c.mend(fake, source);
    ticks(2);
    EXPECT_TRUE(view.attention.isEmpty()) << view.attention.join(u'\n').toStdString();
    EXPECT_TRUE(fake.notifications.out.isEmpty()) << "its notification is taken down";
    EXPECT_EQ(view.statusBox, QStringLiteral("All mpg files in D:\\Rec are already converted."));
    EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Idle);
}

// Named so that it can be passed directly as the mend, or called from a lambda that also removes
// the placeholder.
void removeRecording(FakePlatform& fake, const QString& source)
{
    fake.files.remove(source);
}

// The first two cases are marked by an empty placeholder from a refused start, the third is a
// set-up fault held for later, the fourth is a short output, and the last waits for card E.
INSTANTIATE_TEST_SUITE_P(Cases, NeedsUserTest,
                         ::testing::Values(NeedsUserCase{"MarkedRecordingAndPlaceholderDeleted",
                                                         {},
                                                         [](EncoderScript& s) { s.failStart = true; },
                                                         "Delete that file to try again.",
                                                         [](FakePlatform& fake, const QString& source) {
                                                             removeRecording(fake, source);
                                                             // Removing the placeholder as well leaves nothing of
                                                             // the marked recording.
                                                             fake.files.remove(QStringLiteral("D:\\Rec\\news.wmv"));
                                                         }},
                                           NeedsUserCase{"MarkedRecordingDeleted",
                                                         {},
                                                         [](EncoderScript& s) { s.failStart = true; },
                                                         "the empty D:\\Rec\\news.wmv marks it",
                                                         removeRecording},
                                           NeedsUserCase{"HeldRecordingDeleted",
                                                         {},
                                                         [](EncoderScript& s) { s.failLoad = true; },
                                                         "cannot be converted for now",
                                                         removeRecording},
                                           NeedsUserCase{"ShortOutputsRecordingDeleted",
                                                         {},
                                                         [](EncoderScript& s) { s.tally.writtenSeconds = 2.5; },
                                                         "was converted only in part",
                                                         removeRecording},
                                           NeedsUserCase{"CopyMadeOnceTheCardIsThere",
                                                         {{key::kUseMemoryCard, QStringLiteral("1")},
                                                          {key::kCardDrive, QStringLiteral("E")}},
                                                         [](EncoderScript&) {},
                                                         "no copy reached the memory card",
                                                         [](FakePlatform& fake, const QString&) {
                                                             fake.drives.addDrive(u'E', DriveType::Removable);
                                                         }}),
                         [](const auto& info) { return std::string(info.param.what); });

// The first status starting with "Preparing" comes before any copy and calls Stop from inside the
// follow-ups. While stopped, nothing is copied or deleted; after Start one tick makes both copies
// and deletes the source with no new encoding.
TEST_F(ConversionOutcomeTest, StopDuringTheFollowUpsLeavesThemUntilStart)
{
    fake.drives.addDrive(u'E', DriveType::Removable);
    fake.drives.addDrive(u'F', DriveType::Fixed);
    writeSettings({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("E")},
                   {key::kUseLocalFolder, QStringLiteral("1")}, {key::kLocalFolder, QStringLiteral("F:\\Movies")},
                   {key::kDeleteSource, QStringLiteral("1")}});
    // The local folder must exist, since a copy to a missing folder fails.
    QDir().mkpath(fake.native(QStringLiteral("F:\\Movies")));
    bool stopped = false;
    view.onShowStatus = [&](const QString& text) {
        if (!stopped && text.startsWith(QStringLiteral("Preparing"))) {
            stopped = true;
            controller.onMenu(MenuEntry::Stop);
        }
    };
    startUp();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(exists(source));
    EXPECT_FALSE(exists(QStringLiteral("F:\\Movies\\news.wmv")));
    ticks(2);
    EXPECT_TRUE(exists(source)) << "nothing while stopped";

    view.onShowStatus = nullptr;
    controller.onMenu(MenuEntry::Start);
    tick();
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), "converted");
    EXPECT_EQ(fake.readFile(QStringLiteral("F:\\Movies\\news.wmv")), "converted");
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(encoderCalls().count(QStringLiteral("Start")), 1);
}

} // namespace
} // namespace tapemill::test
