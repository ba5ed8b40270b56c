#include "ControllerFixture.h"

#include "Catalogue.h"

#include <stdexcept>

namespace tapemill::test {
namespace {

class StartupTest : public ControllerFixture {};

TEST_F(StartupTest, MissingEncoderShowsMessageAndEnds)
{
    writeSettings();
    fake.encoders.script.refuseCreation = true;
    startUp();
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, GetRcString(MessageId::EncoderMissing));
    EXPECT_EQ(fake.messageBoxes.shown()[0].caption, GetRcString(MessageId::Title));
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::Critical);
    EXPECT_EQ(controller.exitCode(), 1);
    EXPECT_EQ(view.trayAdds, 0);
}

TEST_F(StartupTest, RunningOutOfMemoryEndsTheProgramWithALogLine)
{
    writeSettings();
    startUp();
    fake.encoders.script.outOfMemory = true;
    recording(QStringLiteral("news.mpg"));
    ticksUntilSettled();
    EXPECT_EQ(controller.exitCode(), 1);
    EXPECT_EQ(view.endedWith, 1);
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("Tapemill ends: out of memory.")).size(), 1);
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty()) << "a running program's end is in the log";
    EXPECT_TRUE(exists(QStringLiteral("D:\\Rec\\news.mpg")));
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\news.wmv"))) << "nothing marks the recording";
}

TEST_F(StartupTest, AFailureThatEndsTheStartIsShownOnTheScreenAndLogged)
{
    dialogs.onSettingsDialog = []() -> bool { throw std::runtime_error("no room for the dialog"); };
    startUp();
    EXPECT_EQ(controller.exitCode(), 1);
    EXPECT_EQ(fake.log.linesWith(QStringLiteral("Tapemill ends: no room for the dialog.")).size(), 1);
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1) << "not only on standard error";
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, QStringLiteral("Tapemill cannot start: no room for the dialog."));
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::Critical);
}

TEST_F(StartupTest, SecondInstanceEndsSilently)
{
    writeSettings();
    fake.instanceLock.outcome = InstanceLock::Outcome::HeldByAnother;
    startUp();
    EXPECT_EQ(controller.exitCode(), 0);
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
    EXPECT_FALSE(view.captionsSet);
    EXPECT_EQ(view.trayAdds, 0);
}

TEST_F(StartupTest, ValidSettingsRunTheFirstCycleAtOnce)
{
    writeSettings({{key::kStandby, QStringLiteral("1")}});
    recording(QStringLiteral("news.mpg"));
    startUp();
    EXPECT_FALSE(controller.exitCode());
    EXPECT_EQ(view.mainIcon, StatusIcon::Idle);
    EXPECT_TRUE(view.captionsSet);
    EXPECT_TRUE(state.bInTray);
    EXPECT_TRUE(view.inTray);
    EXPECT_TRUE(view.isMenuChecked(MenuEntry::Power));
    EXPECT_EQ(view.timerInterval, 2000);
    EXPECT_TRUE(dialogs.settingsTitles.isEmpty());
    EXPECT_EQ(view.statuses.first().text, QStringLiteral("Target folder is D:\\Rec."));
    EXPECT_TRUE(exists(QStringLiteral("D:\\Rec\\news.wmv"))) << "the first cycle converts at once";
}

TEST_F(StartupTest, FirstStartOpensTheDialogWithoutMessageUntilSettingsAreSaved)
{
    dialogs.onSettingsDialog = [this] {
        if (dialogs.settingsTitles.size() == 2)
            writeSettings();
        return false;
    };
    startUp();
    ASSERT_EQ(dialogs.settingsTitles.size(), 2);
    EXPECT_EQ(dialogs.settingsTitles, QStringList({QString(), QString()}));
    EXPECT_TRUE(dialogs.validationMessages[0].isEmpty());
    EXPECT_EQ(view.timerInterval, 2000);
    EXPECT_FALSE(controller.exitCode());
}

TEST_F(StartupTest, InvalidSettingsBringTheDialogBackUntilTheyPass)
{
    writeSettings({{key::kTargetFolder, QStringLiteral("D:\\Missing")}});
    int shown = 0;
    dialogs.onSettingsDialog = [&] {
        if (++shown == 3)
            writeSettings();
        return false;
    };
    startUp();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(dialogs.validationMessages[0], GetRcString(MessageId::TargetFolderIncorrect));
    EXPECT_EQ(state.settings.sTargetFolder, kTarget);
}

// Key 5 names a drive by one upper-case letter; "EF" must not copy to E:.
TEST_F(StartupTest, ACardDriveOfTwoLettersIsInvalid)
{
    writeSettings({{key::kUseMemoryCard, QStringLiteral("1")}, {key::kCardDrive, QStringLiteral("EF")}});
    dialogs.onSettingsDialog = [&] {
        writeSettings({{key::kUseMemoryCard, QStringLiteral("0")}, {key::kCardDrive, QString()}});
        return false;
    };
    startUp();
    ASSERT_EQ(dialogs.validationMessages.size(), 1);
    EXPECT_EQ(dialogs.validationMessages[0], GetRcString(MessageId::CardDriveMissing));
    EXPECT_FALSE(state.settings.bUseMemoryCard);
}

TEST_F(StartupTest, AnUnreadableSettingsFileIsReportedBeforeTheDialog)
{
    fake.writeFile(settings.settingsFilePath(), QByteArray("\xFF\xFE[\0D\0", 6));
    dialogs.onSettingsDialog = [this] {
        // The user saves the file as text meanwhile.
        fake.writeFile(settings.settingsFilePath(), "[Do Not Edit]\r\n");
        writeSettings();
        return false;
    };
    startUp();
    ASSERT_EQ(dialogs.unreadableReports.size(), 1);
    EXPECT_TRUE(dialogs.unreadableReports[0].contains(QStringLiteral("it is UTF-16 text.")));
    EXPECT_EQ(dialogs.settingsTitles.size(), 1);
    EXPECT_TRUE(dialogs.validationMessages[0].isEmpty());
    EXPECT_EQ(state.settings.sTargetFolder, kTarget);
}

TEST_F(StartupTest, ExitButtonOfTheSettingsDialogEndsTheProgram)
{
    startUp();
    EXPECT_EQ(dialogs.settingsTitles.size(), 1);
    EXPECT_EQ(controller.exitCode(), 0);
}

TEST_F(StartupTest, LoadSettingsDerivesTheStateAndShowsTheFolder)
{
    fake.writeFile(QStringLiteral("D:\\Clips\\a.txt"), "x");
    struct Case {
        const char* folder;
        const char* extIndex;
        const char* otherExt;
        const char* standby;
        const char* heldFolder;
        const char* fileExt;
        const char* status;
        bool powerChecked;
    } cases[] = {
        {"D:\\", "0", "", "1", "D:", "mpg", "Target folder is D:\\.", true},
        {"D:\\Clips\\", "4", "", "0", "D:\\Clips", "wmv", "Target folder is D:\\Clips.", false},
        {"D:\\Clips", "5", "ts", "", "D:\\Clips", "ts", "Target folder is D:\\Clips.", false},
        {"D:\\Clips", "2", "", "1", "D:\\Clips", "avi", "Target folder is D:\\Clips.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        writeSettings({{key::kTargetFolder, QString::fromLatin1(c.folder)},
                       {key::kExtIndex, QString::fromLatin1(c.extIndex)},
                       {key::kOtherExt, QString::fromLatin1(c.otherExt)},
                       {key::kStandby, QString::fromLatin1(c.standby)}});
        SettingsLoader loader(context);
        loader.LoadSettings();
        EXPECT_EQ(state.settings.sTargetFolder, QString::fromLatin1(c.heldFolder));
        EXPECT_EQ(state.settings.sFileExt, QString::fromLatin1(c.fileExt));
        EXPECT_EQ(view.statusBox, QString::fromLatin1(c.status));
        EXPECT_EQ(view.lastStatus(), QString::fromLatin1(c.status));
        EXPECT_EQ(view.isMenuChecked(MenuEntry::Power), c.powerChecked);
    }
}

TEST_F(StartupTest, RunOnceAsksForTheStartTime)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}});
    dialogs.startTime = {StartTimeChoice::Kind::Run, 23, 5, 785};
    recording(QStringLiteral("news.mpg"));
    startUp();
    EXPECT_EQ(dialogs.startTimeDialogs, 1);
    EXPECT_EQ(state.StartHH, 23);
    EXPECT_EQ(state.StartMM, 5);
    EXPECT_EQ(state.MinutesLeft, 785);
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Waiting for the scheduled time (23 : 05)"));
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\news.wmv")));
}

TEST_F(StartupTest, CancelledStartTimeDialogEndsBeforeAnyCycle)
{
    writeSettings({{key::kRunMode, QStringLiteral("1")}});
    recording(QStringLiteral("news.mpg"));
    startUp();
    EXPECT_EQ(controller.exitCode(), 0);
    EXPECT_FALSE(exists(QStringLiteral("D:\\Rec\\news.wmv")));
}

} // namespace
} // namespace tapemill::test
