/*
 * Checks the Qt main window against its design and its wiring. The tests cover control places in
 * twips, the file menu's eight entries and captions, and the read-only status box. They also check
 * how menu picks, the settings button, closing, tray clicks and statuses reach RecordingCommands,
 * the tray icon and the window. The fixture hands the window its recorder before each test and
 * finds controls by object name. Ending the program goes to RecordedExit, so the process keeps
 * running.
 */
#include "Catalogue.h"
#include "FakeServices.h"
#include "MainState.h"
#include "MainViewFakes.h"
#include "tray/StatusIcons.h"
#include "window/QtMainWindow.h"
#include "window/Twips.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

class QtMainWindowTest : public ::testing::Test {
protected:
    MainState state;
    FakePower power;
    RecordedExit exit;
    RecordingCommands commands;
    QtMainWindow window{state, power, exit.recorder()};

    void SetUp() override { window.setCommands(&commands); }

    template <typename Widget>
    Widget* control(const char* name)
    {
        // Returns null when no child has that name and type, which the placement test asserts
        // against.
        return window.findChild<Widget*>(QString::fromLatin1(name));
    }

    // Converts each axis at the window's logical DPI, at 1440 twips to the inch; at 96 dpi, 60
    // twips is 4 pixels and 4485 is 299.
    QRect twips(int left, int top, int width, int height)
    {
        const int x = window.logicalDpiX();
        const int y = window.logicalDpiY();
        return {twipsToPixels(left, x), twipsToPixels(top, y), twipsToPixels(width, x), twipsToPixels(height, y)};
    }
};

// The order matches the file menu, because the menu and caption tests pair these with actions and
// ids by index.
const MenuEntry kEntries[] = {MenuEntry::Settings,  MenuEntry::Power,   MenuEntry::Stop,      MenuEntry::Start,
                              MenuEntry::OpenFolder, MenuEntry::OpenUrl, MenuEntry::BugReport, MenuEntry::Exit};

} // namespace

TEST_F(QtMainWindowTest, ControlsArePlacedInTwipsAtTheScreensResolution)
{
    const struct {
        QWidget* widget;
        QRect place;
    } cases[] = {
        {control<QLabel>("lblStatus"), twips(60, 135, 4485, 315)},
        {control<QPlainTextEdit>("txtStatus"), twips(75, 555, 7740, 1935)},
        {control<QPushButton>("cmdSetting"), twips(5835, 2565, 1980, 405)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(c.widget->geometry(), c.place) << c.widget->objectName().toStdString();
    }
    window.SetMainCaptions();
    window.show();
    // After captions and showing, the client area is 7995 by 3090 twips.
    EXPECT_EQ(window.centralWidget()->size(), twips(0, 0, 7995, 3090).size());
}

TEST_F(QtMainWindowTest, MenuEntriesInTheirDesignStates)
{
    const struct {
        const char* name;
        bool enabled;
        bool checked;
    } expected[] = {
        {"mnuSettings", false, false}, {"mnuPower", true, true},     {"mnuStop", true, false},
        {"mnuStart", false, false},    {"mnuOpenFolder", true, false}, {"mnuOpenUrl", true, false},
        {"mnuBugReport", true, false}, {"mnuExit", true, false},
    };
    const QList<QAction*> actions = window.fileMenu()->actions();
    // There are exactly eight actions, and the menu bar holds only the file menu.
    ASSERT_EQ(actions.size(), 8);
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(actions[i], window.menuAction(kEntries[i]));
        EXPECT_EQ(actions[i]->isEnabled(), expected[i].enabled) << expected[i].name;
        EXPECT_EQ(window.isMenuChecked(kEntries[i]), expected[i].checked) << expected[i].name;
    }
    EXPECT_EQ(window.menuBar()->actions(), QList<QAction*>{window.fileMenu()->menuAction()});
}

TEST_F(QtMainWindowTest, CaptionsOfTheEdition)
{
    // This leftover text shows that SetMainCaptions empties the status box.
    window.setStatusBoxText(QStringLiteral("left over"));
    window.SetMainCaptions();
    EXPECT_EQ(window.windowTitle(), GetRcString(MessageId::Title));
    EXPECT_EQ(window.fileMenu()->title(), GetRcString(MessageId::MenuFile));
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), GetRcString(MessageId::StatusLabel));
    EXPECT_EQ(control<QPushButton>("cmdSetting")->text(), GetRcString(MessageId::SettingsWhileRunning));
    EXPECT_EQ(control<QPlainTextEdit>("txtStatus")->toPlainText(), QString());
    // These catalogue ids pair with kEntries by index.
    const int captions[] = {102, 107, 115, 114, 119, 113, 109, 106};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window.menuAction(kEntries[i])->text(), GetRcString(MessageId(captions[i]))) << i;
}

TEST_F(QtMainWindowTest, StatusBoxDiscardsTyping)
{
    auto* box = control<QPlainTextEdit>("txtStatus");
    window.setStatusBoxText(QStringLiteral("Converting\r\nnews.mpg"));
    // A letter, Backspace and Delete leave the text unchanged, and the CR LF pair reads back as
    // one line break.
    for (int key : {Qt::Key_A, Qt::Key_Backspace, Qt::Key_Delete}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString());
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Converting\nnews.mpg"));
}

TEST_F(QtMainWindowTest, PassesMenuPicksAndTheButtonOn)
{
    for (MenuEntry entry : kEntries) {
        // Each entry is enabled first, because the trigger of a disabled action does nothing.
        window.setMenuEnabled(entry, true);
        window.menuAction(entry)->trigger();
    }
    EXPECT_EQ(commands.menus, QList<MenuEntry>(std::begin(kEntries), std::end(kEntries)));
    // Triggering the standby entry does not flip its check mark; only setMenuChecked does.
    EXPECT_TRUE(window.isMenuChecked(MenuEntry::Power)) << "only the command changes the check mark";
    EXPECT_TRUE(window.menuAction(MenuEntry::Power)->isChecked());

    control<QPushButton>("cmdSetting")->click();
    EXPECT_EQ(commands.settingsButton, 1);

    window.setMenuEnabled(MenuEntry::Settings, false);
    // The trigger of a disabled action does nothing, so the count stays at eight.
    window.menuAction(MenuEntry::Settings)->trigger();
    EXPECT_EQ(commands.menus.size(), 8) << "a disabled entry does nothing";
}

TEST_F(QtMainWindowTest, MenuStatesFollowTheProgram)
{
    window.setMenuCaption(MenuEntry::Stop, GetRcString(MessageId::Stopped));
    window.setMenuEnabled(MenuEntry::Stop, false);
    window.setMenuChecked(MenuEntry::Power, false);
    EXPECT_EQ(window.menuAction(MenuEntry::Stop)->text(), GetRcString(MessageId::Stopped));
    EXPECT_FALSE(window.menuAction(MenuEntry::Stop)->isEnabled());
    EXPECT_FALSE(window.isMenuChecked(MenuEntry::Power));
    EXPECT_FALSE(window.menuAction(MenuEntry::Power)->isChecked());
}

TEST_F(QtMainWindowTest, OnlyTheLeftButtonOnTheTrayIconOpensTheMenu)
{
    // Right, double and middle clicks open nothing, and the icon has no context menu of its own.
    for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
        emit window.trayIcon().activated(reason);
        EXPECT_FALSE(window.fileMenu()->isVisible()) << reason;
    }
    EXPECT_EQ(window.trayIcon().contextMenu(), nullptr);
    emit window.trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.fileMenu()->isVisible());
    // The menu is hidden again so that it does not stay open after the test.
    window.fileMenu()->hide();
}

TEST_F(QtMainWindowTest, StatusInTheTrayGoesToCaptionIconAndTip)
{
    window.show();
    window.SetMainCaptions();
    state.bInTray = true;
    // With bInTray set, adding the tray icon hides the shown window.
    window.AddTrayIcon();
    EXPECT_FALSE(window.isVisible());

    const QString text = QString(200, u'x');
    window.ShowStatus(text, StatusIcon::Transfer);
    EXPECT_EQ(window.windowTitle(), text);
    // The caption keeps all 200 characters, but the tip keeps only the first 127.
    EXPECT_EQ(window.trayIcon().toolTip(), QString(127, u'x'));
    // The images are compared as RGB32 at 16 pixels, so alpha is ignored.
    EXPECT_EQ(window.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
              statusIconImage(StatusIcon::Transfer).convertToFormat(QImage::Format_RGB32));

    window.RemoveTrayIcon();
    EXPECT_FALSE(state.bInTray);
    EXPECT_FALSE(window.trayIcon().isVisible());
    EXPECT_FALSE(window.isVisible()) << "removing the icon does not show the window";
}

TEST_F(QtMainWindowTest, ClosingIsPassedOnAndNeverRefused)
{
    window.show();
    // A true result means the close was accepted, and it is still passed to the commands once.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(commands.closeRequests, 1);
}

TEST_F(QtMainWindowTest, EndingReleasesTheSleepLockAndTheTrayIconThenExits)
{
    state.bInTray = true;
    window.AddTrayIcon();
    window.HookWindow();
    // A second hook takes no second sleep lock.
    window.HookWindow();
    EXPECT_TRUE(window.isHooked());
    EXPECT_EQ(power.inhibitTaken, 1);
    window.setTimerInterval(2000);
    EXPECT_EQ(window.timerInterval(), 2000);

    // Ending passes the code on, releases the lock, hides the tray icon and sets the timer
    // interval to 0.
    window.endProgram(1);
    EXPECT_EQ(exit.code, 1);
    EXPECT_FALSE(power.sleepInhibited());
    EXPECT_FALSE(window.trayIcon().isVisible());
    EXPECT_EQ(window.timerInterval(), 0);
}
