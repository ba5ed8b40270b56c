/*
 * Drives the controller through ControllerFixture ticks against fakes for files, writers,
 * encoders, clock, power, windows and notifications, and checks the polling cycle from outside.
 * startUp already runs the first scan, and each tick advances the fake clock by two seconds, so
 * timed cases are counted in ticks: 29 ticks take 10:00:00 to 10:00:58. The tests cover which
 * recordings are converted, how a recording being written or a folder claimed elsewhere holds
 * every conversion and refuses suspend, the stand-by countdown and its limits, outputs the program
 * did not make, and the menu, tray and recorder dialog handling.
 */
#include "ControllerFixture.h"

#include "Catalogue.h"
#include "FolderClaim.h"

#include "cycle/ConversionFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utime.h>

namespace tapemill::test {
namespace {

class PollingCycleTest : public ControllerFixture {
protected:
    // The assertion checks that startup did not end the program, which run-always mode needs.
    void startRunningAlways(const QMap<int, QString>& overrides = {})
    {
        writeSettings(overrides);
        startUp();
        ASSERT_FALSE(controller.exitCode());
    }
    // The fake encoder logs one Start per conversion, so this counts conversions.
    int conversions() const { return encoderCalls().count(QStringLiteral("Start")); }
};

TEST_F(PollingCycleTest, EmptyFolderShowsAllConvertedOnEveryTick)
{
    startRunningAlways();
    ticks(3);
    const QString allConverted = QStringLiteral("All mpg files in D:\\Rec are already converted.");
    // Four texts: the scan made by startUp plus three ticks.
    EXPECT_EQ(view.statusTexts().count(allConverted), 4);
    EXPECT_EQ(view.statusBox, allConverted);
    EXPECT_EQ(conversions(), 0);
    // With nothing to wait for, suspend is not refused.
    EXPECT_FALSE(view.hooked);
    EXPECT_FALSE(state.bInCycle);
}

TEST_F(PollingCycleTest, ConvertsOnlyFilesWithoutOutput)
{
    recording(QStringLiteral("old.mpg"));
    // An empty existing output still counts as done, so old.mpg is not converted.
    recording(QStringLiteral("old.wmv"), "");
    recording(QStringLiteral("new.mpg"));
    // Under the default extension index only mpg files are sources, so the avi is skipped.
    recording(QStringLiteral("other.avi"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    EXPECT_EQ(conversions(), 1);
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\new.wmv")), "converted");
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\old.wmv")), "");
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\other.wmv")));
    EXPECT_TRUE(controller.standby().armed());
    // The countdown limit is 150 seconds after the current fake time.
    EXPECT_EQ(controller.standby().limit(), fake.clock.now().addSecs(150));
    tick();
    EXPECT_EQ(conversions(), 1) << "a converted file is not offered again";
}

TEST_F(PollingCycleTest, ARecordingsFolderAnotherProgramWorksOnWaitsForIt)
{
    recording(QStringLiteral("news.mpg"));
    // Built in place so that reset() later drops the claim, as another instance ending would.
    std::optional<FolderClaim> otherProgram(std::in_place);
    ASSERT_TRUE(otherProgram->claim(fake.native(kTarget)));
    startRunningAlways();
    ticks(3);
    EXPECT_EQ(conversions(), 0);
    const QString waiting = QStringLiteral("Another Tapemill converts the files in D:\\Rec; this one waits until it ends.");
    EXPECT_EQ(view.statusBox, waiting);
    // The status repeats on each tick, but the log gets it only once.
    EXPECT_EQ(fake.log.linesWith(waiting).size(), 1) << "said once";
    EXPECT_FALSE(state.bInCycle);

    otherProgram.reset();
    // The first tick after the claim is gone converts the waiting file.
    tick();
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted");
}

TEST_F(PollingCycleTest, OutputsOfWmvFilesAreNeverSources)
{
    recording(QStringLiteral("show.wmv"));
    recording(QStringLiteral("done_PPC.WMV"));
    recording(QStringLiteral("again_ppc.wmv"));
    // Index 4 makes wmv the source extension; names ending in _PPC.wmv in any case are outputs and
    // are skipped.
    startRunningAlways({{key::kExtIndex, QStringLiteral("4")}});
    EXPECT_EQ(conversions(), 1);
    EXPECT_TRUE(exists(QStringLiteral("D:\\Rec\\show_PPC.wmv")));
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\done_PPC_PPC.wmv")));
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\again_ppc_PPC.wmv")));
}

TEST_F(PollingCycleTest, RecordingInProgressHoldsEveryConversion)
{
    recording(QStringLiteral("finished.mpg"));
    const QString live = recording(QStringLiteral("live.mpg"));
    // A single file being written holds the finished one too.
    fake.writers.setBeingWritten(live, true);
    startRunningAlways();
    ticks(2);
    const QString waiting = QStringLiteral("Wait until reconding finish of D:\\Rec\\live.mpg.");
    EXPECT_EQ(view.lastStatus(), waiting);
    EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Busy);
    EXPECT_EQ(view.statusBox, waiting);
    EXPECT_TRUE(view.hooked) << "suspend is refused while waiting";
    EXPECT_EQ(conversions(), 0);

    fake.writers.setBeingWritten(live, false);
    tick();
    // Both files are converted on the first tick after writing stops, and the hook is released.
    EXPECT_EQ(conversions(), 2);
    EXPECT_FALSE(view.hooked);
}

TEST_F(PollingCycleTest, RunOnceWaitsForTheScheduledMinute)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}, {key::kStandby, QStringLiteral("0")}});
    // The fake dialog answers Run at 10:02, as the waiting status shows.
    dialogs.startTime = {StartTimeChoice::Kind::Run, 10, 2, 2};
    recording(QStringLiteral("news.mpg"));
    startUp(); // 10:00:00
    ticks(29); // up to 10:00:58
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Waiting for the scheduled time (10 : 02)"));
    EXPECT_EQ(conversions(), 0);
    EXPECT_TRUE(view.hooked);
    // 31 more ticks add 62 seconds and reach 10:02:00, the scheduled minute.
    ticks(31); // 10:02:00
    EXPECT_EQ(conversions(), 1);
    EXPECT_TRUE(view.statusTexts().contains(QStringLiteral("Target folder is D:\\Rec.")));
    // With stand-by off, the run ends with code 0 once its scan is done.
    EXPECT_EQ(controller.exitCode(), 0) << "stand-by off: the run ends after its scan";
}

TEST_F(PollingCycleTest, RunNowWithNothingToConvertEnds)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}});
    dialogs.startTime = {StartTimeChoice::Kind::RunNow, 99, 99, 0};
    startUp();
    // Nothing to convert yields exactly one information box before the run ends.
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, QStringLiteral("There's no file to convert."));
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(PollingCycleTest, RunNowConvertingWithStandbyOffEndsAfterTheScan)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}});
    dialogs.startTime = {StartTimeChoice::Kind::RunNow, 99, 99, 0};
    recording(QStringLiteral("a.mpg"));
    recording(QStringLiteral("b.mpg"));
    startUp();
    EXPECT_EQ(conversions(), 2);
    // When something is converted, no box is shown.
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(PollingCycleTest, CountdownEndsInStandby)
{
    recording(QStringLiteral("news.mpg"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    // The startup scan shows 118 and each of the 59 ticks takes two seconds off, giving 60 texts
    // down to 0.
    ticks(59);
    QStringList expected;
    for (int seconds = 118; seconds >= 0; seconds -= 2)
        expected.append(QStringLiteral("%1 seconds to stand-by power.").arg(seconds));
    EXPECT_EQ(view.statusTexts().filter(QStringLiteral("seconds to stand-by")), expected);
    EXPECT_EQ(fake.power.suspendRequests, 0);
    // The tick after 0 requests suspend and puts the title back in the status.
    tick();
    EXPECT_EQ(view.lastStatus(), GetRcString(MessageId::Title));
    EXPECT_EQ(fake.power.suspendRequests, 1);
    EXPECT_FALSE(fake.power.inhibitedAtSuspend) << "the program's own request is not refused by its hook";
    EXPECT_FALSE(controller.exitCode()) << "run-always mode goes on";
    // No new conversion arms a new countdown, so 70 more ticks bring no second request.
    ticks(70);
    EXPECT_EQ(fake.power.suspendRequests, 1);
}

TEST_F(PollingCycleTest, CountdownPastItsLimitDropsTheRequest)
{
    recording(QStringLiteral("news.mpg"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    ticks(30);
    // Jumping an hour puts the clock past the limit, so the countdown is dropped rather than
    // suspending late.
    fake.clock.advanceMs(3600 * 1000); // the machine slept meanwhile
    ticks(30);
    EXPECT_EQ(view.lastStatus(), GetRcString(MessageId::Title));
    EXPECT_EQ(fake.power.suspendRequests, 0);
}

TEST_F(PollingCycleTest, StandbyOptionSwitchedOffDropsTheCountdown)
{
    recording(QStringLiteral("news.mpg"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    ticks(10);
    // The Power entry turns the stand-by option off; the next tick disarms the countdown and
    // resets its ticks.
    controller.onMenu(MenuEntry::Power);
    tick();
    EXPECT_FALSE(controller.standby().armed());
    EXPECT_EQ(controller.standby().ticks(), 0);
    // Switching the option on again does not rearm it, because nothing new is converted.
    controller.onMenu(MenuEntry::Power);
    ticks(70);
    EXPECT_EQ(fake.power.suspendRequests, 0);
}

TEST_F(PollingCycleTest, SecondConversionRestartsTheCountdown)
{
    recording(QStringLiteral("first.mpg"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    ticks(19);
    // 19 ticks after the startup 118: 118 - 19 * 2 = 80.
    EXPECT_EQ(view.lastStatus(), QStringLiteral("80 seconds to stand-by power."));
    recording(QStringLiteral("second.mpg"));
    ticks(4); // a new file settles for a few seconds first
    // The second conversion starts the countdown over at 118.
    EXPECT_EQ(view.lastStatus(), QStringLiteral("118 seconds to stand-by power."));
}

TEST_F(PollingCycleTest, RecordingPausesTheCountdown)
{
    recording(QStringLiteral("first.mpg"));
    startRunningAlways({{key::kStandby, QStringLiteral("1")}});
    ticks(5);
    const QString live = recording(QStringLiteral("live.mpg"));
    fake.writers.setBeingWritten(live, true);
    ticks(5);
    // Six counted ticks: the startup tick and the five before the recording; ticks while it is
    // written do not count.
    EXPECT_EQ(controller.standby().ticks(), 6);
}

TEST_F(PollingCycleTest, RunNowWaitsForARecordingBeingWritten)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}});
    dialogs.startTime = {StartTimeChoice::Kind::RunNow, 99, 99, 0};
    const QString live = recording(QStringLiteral("live.mpg"));
    fake.writers.setBeingWritten(live, true);
    startUp();
    ticks(5);
    EXPECT_EQ(conversions(), 0);
    // The exit code stays empty while the run waits for the recording.
    EXPECT_FALSE(controller.exitCode()) << "the run does not end while the recording is written";
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Wait until reconding finish of D:\\Rec\\live.mpg."));
    EXPECT_TRUE(view.hooked) << "suspend is refused while waiting";

    fake.writers.setBeingWritten(live, false);
    tick();
    EXPECT_EQ(conversions(), 1);
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(PollingCycleTest, ARecordingStartedInTheRunOnceCountdownHoldsTheStandby)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}, {key::kStandby, QStringLiteral("1")}});
    dialogs.startTime = {StartTimeChoice::Kind::RunNow, 99, 99, 0};
    recording(QStringLiteral("first.mpg"));
    startUp();
    ticks(10);
    const QString live = recording(QStringLiteral("live.mpg"));
    fake.writers.setBeingWritten(live, true);
    // 100 ticks with the recording held bring neither suspend nor exit.
    ticks(100);
    EXPECT_EQ(fake.power.suspendRequests, 0);
    EXPECT_FALSE(controller.exitCode());

    fake.writers.setBeingWritten(live, false);
    // After release the recording is converted, a full countdown follows, then one suspend and the
    // run's exit.
    ticks(70);
    EXPECT_EQ(conversions(), 2);
    EXPECT_EQ(fake.power.suspendRequests, 1);
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(PollingCycleTest, ASourceThatChangesAfterItsConversionIsConvertedAgain)
{
    const QString news = recording(QStringLiteral("news.mpg"));
    startRunningAlways();
    ASSERT_EQ(conversions(), 1);
    // Later outputs get other content, so the second conversion can be told apart from the first.
    fake.encoders.script.onFinished = [this](const QString& output) { fake.writeFile(output, "converted in full"); };
    fake.writeFile(news, "recorded movie, and the rest of it after a pause");
    ticks(5); // past the settle time after its writer closed it
    EXPECT_EQ(conversions(), 2);
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted in full");
    ticks(5);
    // The log is printed on failure to show why a change triggered again.
    EXPECT_EQ(conversions(), 2) << "once per change" << fake.log.lines.join(u'\n').toStdString();
}

// Only more recording is converted again: a source touched (same bytes, a
// newer time) is left as it is, and still converted again once it grows.
TEST_F(PollingCycleTest, ASourceTouchedAfterItsConversionIsNotConvertedAgain)
{
    const QString news = recording(QStringLiteral("news.mpg"));
    startRunningAlways();
    ASSERT_EQ(conversions(), 1);
    // The fake time as time_t, used for both access and modification time.
    const time_t touched = time_t(fake.clock.now().toSecsSinceEpoch());
    const utimbuf times{touched, touched};
    // Only the times change; the bytes stay the same.
    ASSERT_EQ(::utime(QFile::encodeName(fake.native(news)).constData(), &times), 0);
    ticks(5);
    EXPECT_EQ(conversions(), 1) << fake.log.lines.join(u'\n').toStdString();
    // Touching must not lead to any log line about deleting that file.
    EXPECT_TRUE(fake.log.linesWith(QStringLiteral("news.mpg")).filter(QStringLiteral("delete that file")).isEmpty());

    // Growing the source afterwards still leads to a new conversion.
    fake.writeFile(news, "recorded movie, and the rest of it after a pause");
    ticks(5);
    EXPECT_EQ(conversions(), 2);
}

// An output the program did not make, or made of another file, is never
// replaced: the change is named in the log once instead.
struct ForeignOutputCase {
    // Name of the case, used as the test name.
    const char* what;
    // Whether the output is overwritten by hand after the conversion.
    bool outputEdited;
    // Whether the source is removed and written as a new file rather than rewritten in place.
    bool sourceRecreated;
    // Value of the delete-source setting; when set, the source is gone after its conversion.
    bool deleteSource;
    const char* newSource;
    // Text expected in exactly one log line.
    const char* logged;
};

class ForeignOutputTest : public PollingCycleTest, public ::testing::WithParamInterface<ForeignOutputCase> {};

TEST_P(ForeignOutputTest, IsNeverReplaced)
{
    const ForeignOutputCase& c = GetParam();
    const QString news = recording(QStringLiteral("news.mpg"));
    const QString output = QStringLiteral("D:\\Rec\\news.wmv");
    startRunningAlways({{key::kDeleteSource, c.deleteSource ? QStringLiteral("1") : QStringLiteral("0")}});
    ASSERT_EQ(conversions(), 1);
    // With delete-source on the source no longer exists, and with it off it still does.
    ASSERT_NE(exists(news), c.deleteSource);
    if (c.outputEdited)
        fake.writeFile(output, "edited by hand");
    if (c.sourceRecreated)
        QFile::remove(fake.native(news));
    fake.writeFile(news, c.newSource);
    ticks(5);
    EXPECT_EQ(conversions(), 1);
    // The output is neither replaced nor emptied.
    EXPECT_NE(fake.readFile(output), "");
    // The change is named once, not on every tick.
    EXPECT_EQ(fake.log.linesWith(QLatin1String(c.logged)).size(), 1) << fake.log.lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignOutputTest,
    ::testing::Values(
        ForeignOutputCase{"OutputEditedBySomeone", true, false, false, "recorded movie, and more",
                          "is no longer the output this program made"},
        ForeignOutputCase{"AnotherFileUnderTheSourcesName", false, true, false, "another recording altogether",
                          "is the output of an earlier file of that name"},
        ForeignOutputCase{"SourceRewrittenInPlace", false, false, false, "recorded MOVIE, rewritten",
                          "is the output of an earlier file of that name"}),
    [](const auto& info) { return std::string(info.param.what); });

// A fault of the set-up that nobody mends (here a folder under the output's
// name) refuses stand-by for a while, not for good: then the countdown ends
// in stand-by, with the recording still held.
struct BoundedHoldCase {
    // Name of the case, used as the test name.
    const char* what;
    // Run-mode setting: "0" runs always, "1" takes the RunNow answer and runs once.
    const char* runMode;
    // Whether the run ends once stand-by is requested.
    bool runEnds;
};

class BoundedHoldTest : public PollingCycleTest, public ::testing::WithParamInterface<BoundedHoldCase> {};

TEST_P(BoundedHoldTest, ReleasesStandbyAfterItsBound)
{
    const BoundedHoldCase& c = GetParam();
    writeSettings({{key::kStandby, QStringLiteral("1")}, {key::kRunMode, QLatin1String(c.runMode)}});
    dialogs.startTime = {StartTimeChoice::Kind::RunNow, 99, 99, 0};
    recording(QStringLiteral("first.mpg"));
    recording(QStringLiteral("second.mpg"));
    const QString inTheWay = QStringLiteral("D:\\Rec\\second.wmv");
    // A folder under the output's name keeps second.mpg from being converted, and nothing removes
    // it.
    QDir().mkpath(fake.native(inTheWay));
    startUp();
    ASSERT_EQ(conversions(), 1);

    // One tick short of the hold bound at two seconds per tick.
    ticks(kSetUpStandbyHoldSeconds / 2 - 1);
    EXPECT_TRUE(view.hooked) << "stand-by is refused while the recording is held";
    EXPECT_EQ(fake.power.suspendRequests, 0);
    EXPECT_FALSE(controller.exitCode());

    // One tick reaches the bound, then a full countdown runs, and one more tick makes the request.
    ticks(1 + StandbyCountdown::kStandbyTicks + 1);
    EXPECT_EQ(fake.power.suspendRequests, 1);
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("Asking the system for stand-by")).size(), 1);
    // The log reports the 30-minute hold once.
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("D:\\Rec\\second.mpg has been held for 30 minutes")).size(), 1);
    EXPECT_EQ(controller.exitCode().has_value(), c.runEnds);
    EXPECT_TRUE(QFileInfo(fake.native(inTheWay)).isDir()) << "the recording stays held";
    if (!c.runEnds) {
        // Two more countdown lengths bring no second request, and the hook stays off.
        ticks(StandbyCountdown::kStandbyTicks * 2);
        EXPECT_EQ(fake.power.suspendRequests, 1) << "once per countdown";
        EXPECT_FALSE(view.hooked);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedHoldTest,
                         ::testing::Values(BoundedHoldCase{"RunAlways", "0", false},
                                           BoundedHoldCase{"RunNow", "1", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A recorder that closes its file and begins it again after the program
// converted and deleted the first part: the second part is a recording of
// its own, converted beside the first one's output.
TEST_F(PollingCycleTest, ARecordingUnderTheNameOfOneConvertedAndDeletedIsConvertedUnderAFreeName)
{
    const QString news = recording(QStringLiteral("news.mpg"));
    // Occupies the first free name, so the second part must skip it.
    fake.writeFile(QStringLiteral("D:\\Rec\\news (2).wmv"), "someone's file");
    startRunningAlways({{key::kDeleteSource, QStringLiteral("1")}});
    ASSERT_EQ(conversions(), 1);
    ASSERT_FALSE(exists(news));
    fake.writeFile(news, "the second part");
    // The second part must settle before it is converted, then three ticks finish it.
    ticksUntilSettled();
    ticks(3);
    EXPECT_EQ(conversions(), 2);
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted") << "the first part's output stays";
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news (2).wmv")), "someone's file");
    // news (2).wmv is taken, so the output goes to news (3).wmv, the next free name.
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news (3).wmv")), "converted");
    EXPECT_FALSE(exists(news));
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("it is converted into news (3).wmv")).size(), 1);
}

TEST_F(PollingCycleTest, RunOnceWithWaitingTimeEndsInStandbyAfterNothingToConvert)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}, {key::kStandby, QStringLiteral("1")}});
    // The fake dialog answers Run at 10:00, the start minute itself, so nothing is waited for.
    dialogs.startTime = {StartTimeChoice::Kind::Run, 10, 0, 1440 - 1};
    startUp(); // 10:00, the start minute itself
    // With nothing to convert the countdown still runs: 59 ticks leave the run open and the 60th
    // suspends and ends it.
    ticks(59);
    EXPECT_FALSE(controller.exitCode());
    tick();
    EXPECT_EQ(fake.power.suspendRequests, 1);
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(PollingCycleTest, StopAndStartSwitchTheMenuAndTheCycle)
{
    startRunningAlways();
    // Stop updates the status, icon, captions and enabled entries without a tick.
    controller.onMenu(MenuEntry::Stop);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Stopped"));
    EXPECT_EQ(view.statuses.last().iconId, StatusIcon::Stopped);
    EXPECT_TRUE(view.menuEnabled[MenuEntry::Start]);
    EXPECT_TRUE(view.menuEnabled[MenuEntry::Settings]);
    EXPECT_FALSE(view.menuEnabled[MenuEntry::Stop]);
    EXPECT_EQ(view.menuCaption[MenuEntry::Start], QStringLiteral("Start"));
    EXPECT_EQ(view.menuCaption[MenuEntry::Stop], QStringLiteral("Stopped"));
    EXPECT_EQ(view.menuCaption[MenuEntry::Settings], QStringLiteral("Settings"));

    recording(QStringLiteral("news.mpg"));
    ticks(3);
    // While stopped, a new file is not converted on any tick.
    EXPECT_EQ(conversions(), 0);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Stopped"));

    controller.onMenu(MenuEntry::Start);
    EXPECT_FALSE(view.menuEnabled[MenuEntry::Start]);
    EXPECT_FALSE(view.menuEnabled[MenuEntry::Settings]);
    EXPECT_TRUE(view.menuEnabled[MenuEntry::Stop]);
    EXPECT_EQ(view.menuCaption[MenuEntry::Start], QStringLiteral("Running"));
    EXPECT_EQ(view.menuCaption[MenuEntry::Stop], QStringLiteral("Stop"));
    EXPECT_EQ(view.menuCaption[MenuEntry::Settings], QStringLiteral("Settings(Not available when running.)"));
    // Start only switches the menu; conversion waits for the next tick.
    EXPECT_EQ(conversions(), 0) << "Start does not run a tick";
    // The file settles first, so only the fourth tick converts it.
    ticks(4); // the new file settles for a few seconds first
    EXPECT_EQ(conversions(), 1);
}

TEST_F(PollingCycleTest, TrayIconComesBackAfterTheTaskbarIsCreatedAnew)
{
    startRunningAlways();
    const int adds = view.trayAdds;
    // A new taskbar makes the next tick add the icon again, even while stopped.
    view.taskbarCreated = true;
    controller.onMenu(MenuEntry::Stop);
    tick();
    EXPECT_EQ(view.trayAdds, adds + 1);
}

TEST_F(PollingCycleTest, WithoutATrayTheWindowIsShownAndTheUserToldOnceUntilATrayIsThere)
{
    // No tray host: the window is shown from the start, and over five ticks the log and a
    // notification say so once.
    view.trayHost = false;
    startRunningAlways();
    EXPECT_TRUE(view.windowShown) << "none at start";
    const QString said = QStringLiteral("No tray is there to hold the Tapemill icon");
    ticks(5);
    EXPECT_EQ(fake.log.linesWith(said).size(), 1);
    EXPECT_EQ(fake.notifications.shown.size(), 1);

    const int adds = view.trayAdds;
    view.trayHost = true;
    tick();
    // One tick after a tray appears, the icon is added back and the window hidden.
    EXPECT_EQ(view.trayAdds, adds + 1) << "back into the tray";
    EXPECT_FALSE(view.windowShown);
    EXPECT_TRUE(fake.notifications.out.isEmpty());

    view.trayHost = false; // the panel went away
    controller.onMenu(MenuEntry::Stop);
    tick();
    // Losing the tray again shows the window and logs the notice a second time, even while
    // stopped.
    EXPECT_TRUE(view.windowShown) << "also while stopped";
    EXPECT_EQ(fake.log.linesWith(said).size(), 2);
}

TEST_F(PollingCycleTest, RecorderDialogIsDismissedUnlessStopped)
{
    startRunningAlways();
    // A dialog of class #32770 with this title, and an OK button as its child.
    const auto dialog = fake.windows.addWindow(QStringLiteral("#32770"), QStringLiteral("予約マネージャー"));
    const auto ok = fake.windows.addWindow(QStringLiteral("Button"), QStringLiteral("OK"), dialog);
    controller.onMenu(MenuEntry::Stop);
    tick();
    // While stopped, nothing is posted to the dialog.
    EXPECT_TRUE(fake.windows.posted.isEmpty());
    controller.onMenu(MenuEntry::Start);
    tick();
    // After Start, the next tick posts three messages, all to the OK button.
    ASSERT_EQ(fake.windows.posted.size(), 3);
    const unsigned messages[] = {513, 514, 245};
    const std::uintptr_t wParams[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fake.windows.posted[i].window, ok);
        EXPECT_EQ(fake.windows.posted[i].message, messages[i]);
        EXPECT_EQ(fake.windows.posted[i].wParam, wParams[i]);
        EXPECT_EQ(fake.windows.posted[i].lParam, 0);
    }
}

TEST_F(PollingCycleTest, DialogWithoutOkButtonIsLeftAlone)
{
    startRunningAlways();
    const auto dialog = fake.windows.addWindow(QStringLiteral("#32770"), QStringLiteral("予約マネージャー"));
    fake.windows.addWindow(QStringLiteral("Button"), QStringLiteral("Cancel"), dialog);
    // The only OK button is not a child of the dialog, whose own button is Cancel, so nothing is
    // posted.
    fake.windows.addWindow(QStringLiteral("Button"), QStringLiteral("OK")); // not its child
    tick();
    EXPECT_TRUE(fake.windows.posted.isEmpty());
}

} // namespace
} // namespace tapemill::test
