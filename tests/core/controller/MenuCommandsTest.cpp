/*
 * Tests the menu commands on a started controller whose standby setting is on. They cover the
 * standby toggle written at once, the settings dialog shown only between cycles or while stopped,
 * opening the target folder and web pages through the desktop, and the window closing or exiting.
 */
#include "ControllerFixture.h"

#include "SiteBase.h"
#include "controller/MenuCommands.h"

namespace tapemill::test {
namespace {

class MenuCommandsTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        // With standby set to 1, the Power entry starts checked and the first toggle turns it off.
        writeSettings({{key::kStandby, QStringLiteral("1")}});
        startUp();
        // The controller must still be running after Load, or the menu tests below would have
        // nothing to act on.
        ASSERT_FALSE(controller.exitCode());
    }
};

TEST_F(MenuCommandsTest, StandbyToggleWritesTheKeyAtOnce)
{
    controller.onMenu(MenuEntry::Power);
    EXPECT_FALSE(view.isMenuChecked(MenuEntry::Power));
    EXPECT_EQ(settings.ReadSetting(key::kStandby, QString()), QStringLiteral("0"));
    controller.onMenu(MenuEntry::Power);
    EXPECT_TRUE(view.isMenuChecked(MenuEntry::Power));
    EXPECT_EQ(settings.ReadSetting(key::kStandby, QString()), QStringLiteral("1"));
}

TEST_F(MenuCommandsTest, SettingsButtonShowsTheDialogBetweenTicksOnly)
{
    // The handler records the timer interval while the dialog is open, writes a new extension
    // index, and returns false.
    int timerWhileOpen = -1;
    dialogs.onSettingsDialog = [&] {
        timerWhileOpen = view.timerInterval;
        settings.WriteSetting(key::kExtIndex, QStringLiteral("2"));
        return false;
    };
    // While a cycle runs the button does nothing; it works once bInCycle is cleared.
    state.bInCycle = true;
    controller.onSettingsButton();
    EXPECT_TRUE(dialogs.settingsTitles.isEmpty()) << "nothing while a cycle runs";

    state.bInCycle = false;
    controller.onSettingsButton();
    EXPECT_EQ(dialogs.settingsTitles, QStringList{QStringLiteral("(available when re-run )")});
    // The timer is stopped while the dialog is open and set back to 2000 ms afterwards.
    EXPECT_EQ(timerWhileOpen, 0);
    EXPECT_EQ(view.timerInterval, 2000);
    // The button does not reload settings, so the extension index 2 written in the dialog is not
    // applied yet.
    EXPECT_EQ(state.settings.sFileExt, QStringLiteral("mpg")) << "saved values wait for the next load";
}

TEST_F(MenuCommandsTest, SettingsCommandWorksOnlyWhileStoppedAndReloads)
{
    dialogs.onSettingsDialog = [&] {
        settings.WriteSetting(key::kExtIndex, QStringLiteral("2"));
        return false;
    };
    // Settings is ignored while running. After Stop it opens the dialog and reloads, so index 2
    // takes effect as "avi".
    controller.onMenu(MenuEntry::Settings);
    EXPECT_TRUE(dialogs.settingsTitles.isEmpty());

    controller.onMenu(MenuEntry::Stop);
    controller.onMenu(MenuEntry::Settings);
    EXPECT_EQ(dialogs.settingsTitles.size(), 1);
    EXPECT_EQ(state.settings.sFileExt, QStringLiteral("avi"));
    EXPECT_EQ(view.lastStatus(), QStringLiteral("Target folder is D:\\Rec."));
    EXPECT_EQ(view.timerInterval, 2000);
}

TEST_F(MenuCommandsTest, OpenFolderHandsTheNativeFolderToTheDesktop)
{
    const struct {
        const char* held;
        const char* opened;
    } cases[] = {{"D:", "D:\\"}, {"D:\\Rec", "D:\\Rec\\"}};
    for (const auto& c : cases) {
        state.settings.sTargetFolder = WinPath(QString::fromLatin1(c.held));
        controller.onMenu(MenuEntry::OpenFolder);
        EXPECT_EQ(fake.desktop.folders.last(), fake.native(QString::fromLatin1(c.opened))) << c.held;
    }
}

TEST_F(MenuCommandsTest, WebPagesFollowTheSiteBase)
{
    controller.onMenu(MenuEntry::OpenUrl);
    controller.onMenu(MenuEntry::BugReport);
    // Both pages are the site base joined with a file name, which works because the base ends with
    // a slash.
    EXPECT_EQ(fake.desktop.urls, QStringList({GetSiteBase() + QStringLiteral("index.html"),
                                              GetSiteBase() + QStringLiteral("query.html")}));
    EXPECT_TRUE(GetSiteBase().endsWith(u'/'));
}

TEST_F(MenuCommandsTest, ExitAndCloseStopTheProgram)
{
    view.HookWindow();
    // Closing the window stops work and removes the tray icon but sets no exit code; the Exit
    // command sets code 0 and unhooks the window.
    controller.onCloseRequested();
    EXPECT_TRUE(state.bStopped);
    EXPECT_FALSE(view.inTray);
    EXPECT_FALSE(controller.exitCode()) << "the window itself closes and ends the program";

    controller.onMenu(MenuEntry::Exit);
    EXPECT_EQ(controller.exitCode(), 0);
    EXPECT_FALSE(view.hooked);
}

} // namespace
} // namespace tapemill::test
