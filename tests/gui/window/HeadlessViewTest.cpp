/*
 * Checks the text-only view of the main window. Each test builds a HeadlessView over a shared
 * MainState, a fake power service, a fake clock at 09:05:07 and a string stream, and catches exit
 * codes with RecordedExit. Statuses print only after the tray steps in startInTray. The
 * constructor's bool marks the stream as a terminal, and only a terminal receives progress.
 */
#include "window/HeadlessView.h"
#include "Catalogue.h"
#include "FakeClock.h"
#include "FakeServices.h"
#include "MainState.h"
#include "MainViewFakes.h"
#include "tray/StatusIcons.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace tapemill;
using namespace tapemill::test;

namespace {

class HeadlessViewTest : public ::testing::Test {
protected:
    MainState state;
    FakePower power;
    FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7))};
    std::ostringstream out;
    RecordedExit exit;
    // The false means a plain stream, so progress and passing statuses never reach it.
    HeadlessView view{state, power, clock, out, false, exit.recorder()};

    void startInTray()
    {
        // These steps follow the window's start: captions, then the tray flag, then the icon.
        view.SetMainCaptions();
        state.bInTray = true;
        view.AddTrayIcon();
    }
};

} // namespace

TEST_F(HeadlessViewTest, PrintsEachNewStatusOnOneLine)
{
    startInTray();
    view.ShowStatus(QStringLiteral("Target folder is D:\\."), StatusIcon::Idle);
    // The same text with another icon prints no line, so only the first of the two shows, stamped
    // 09:05:07.
    view.ShowStatus(QStringLiteral("Target folder is D:\\."), StatusIcon::Busy);
    // Two seconds later the lines read 09:05:09, and the line break in the next text prints as " /
    // ".
    clock.advanceMs(2000);
    view.ShowStatus(QStringLiteral("Converting\r\nnews.mpg"), StatusIcon::Busy);
    // A reason for the user's attention changes the tip alone: no line.
    view.setAttention({QStringLiteral("D:\\news.wmv is in the way.")});
    view.ShowStatus(QStringLiteral("Cannot create D:\\news.wmv."), StatusIcon::Attention);
    state.bStopped = true;
    // With state.bStopped set, an Idle status prints as "stopped".
    view.ShowStatus(QStringLiteral("Stopped"), StatusIcon::Idle);
    view.ShowStatus(QStringLiteral("Copying"), StatusIcon::Transfer);
    EXPECT_EQ(out.str(),
              "09:05:07 idle Target folder is D:\\.\n"
              "09:05:09 busy Converting / news.mpg\n"
              "09:05:09 attention Cannot create D:\\news.wmv.\n"
              "09:05:09 stopped Stopped\n"
              "09:05:09 transfer Copying\n");
}

TEST_F(HeadlessViewTest, PrintsNothingOutOfTheTray)
{
    view.SetMainCaptions();
    view.ShowStatus(QStringLiteral("Converting"), StatusIcon::Busy);
    EXPECT_EQ(out.str(), "");
}

TEST_F(HeadlessViewTest, KeepsTheStandbyOptionsCheckMark)
{
    EXPECT_TRUE(view.isMenuChecked(MenuEntry::Power));
    view.setMenuChecked(MenuEntry::Power, false);
    EXPECT_FALSE(view.isMenuChecked(MenuEntry::Power));
}

TEST_F(HeadlessViewTest, EndingReleasesTheSleepLockAndExits)
{
    startInTray();
    view.HookWindow();
    view.setTimerInterval(2000);
    EXPECT_EQ(view.timerInterval(), 2000);
    // Ending passes the code to the exit recorder, releases the sleep lock, leaves the tray and
    // sets the timer interval to 0.
    view.endProgram(2);
    EXPECT_EQ(exit.code, 2);
    EXPECT_FALSE(power.sleepInhibited());
    EXPECT_FALSE(state.bInTray);
    EXPECT_EQ(view.timerInterval(), 0);
}

TEST_F(HeadlessViewTest, ProgressGoesOnOneLineOnATerminalAndNowhereElse)
{
    startInTray();
    view.ShowStatus(QStringLiteral("Converting D:\\a.mpg into a wmv file."), StatusIcon::Busy);
    const std::string statusesOnly = out.str();
    view.ShowProgress(QStringLiteral("42% · 0:03 left"));
    view.ShowPassingStatus(QStringLiteral("Tranferring 2% -> E:\\a.wmv"), StatusIcon::Transfer);
    EXPECT_EQ(out.str(), statusesOnly) << "not a terminal: nothing more than the statuses";

    std::ostringstream terminal;
    // This view shares state with the first one, so bInTray is already set and AddTrayIcon is
    // enough for statuses to print.
    HeadlessView onTerminal{state, power, clock, terminal, true, exit.recorder()};
    onTerminal.SetMainCaptions();
    onTerminal.AddTrayIcon();
    onTerminal.ShowStatus(QStringLiteral("Converting D:\\a.mpg into a wmv file."), StatusIcon::Busy);
    onTerminal.ShowProgress(QStringLiteral("42% · 0:03 left"));
    onTerminal.ShowProgress(QStringLiteral("100%"));
    onTerminal.ShowPassingStatus(QStringLiteral("Tranferring 2% -> E:\\a.wmv"), StatusIcon::Transfer);
    onTerminal.ShowStatus(QStringLiteral("All mpg files in D:\\ are already converted."), StatusIcon::Idle);
    // Each progress or passing text starts with a carriage return and an erase-line sequence, so
    // it overwrites the last one; a new status clears that line before its own line.
    EXPECT_EQ(QString::fromStdString(terminal.str()),
              QStringLiteral("09:05:07 busy Converting D:\\a.mpg into a wmv file.\n"
                             "\r\033[K42% · 0:03 left\r\033[K100%\r\033[KTranferring 2% -> E:\\a.wmv\r\033[K"
                             "09:05:07 idle All mpg files in D:\\ are already converted.\n"));
}
