/*
 * Checks the window hints of dialogs meant to close only through their own buttons. It covers the
 * three Motif hint words TitleOnlyMotifHints returns and the Qt flags a ButtonClosedDialog sets.
 * It also checks that a minimised ButtonClosedDialog restores itself.
 */
#include "dialogs/ButtonClosedDialog.h"
#include "dialogs/TitleOnlyFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tapemill {
namespace {

TEST(TitleOnlyFrameTest, AskForBorderAndTitleAndOnlyTheMoveFunction)
{
    const auto hints = TitleOnlyMotifHints();
    EXPECT_EQ(hints[0], 1 | 2) << "functions and decorations both stated";
    EXPECT_EQ(hints[1], 4) << "move; no resize, minimise, maximise or close";
    EXPECT_EQ(hints[2], 2 | 8) << "border and title; no menu or buttons";
}

TEST(ButtonClosedDialogTest, NoButtonOfTheTitleBarIsAsked)
{
    ButtonClosedDialog dialog;
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    // Minimise, maximise, close and the system menu must all be off.
    for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(flags.testFlag(button)) << button;
}

TEST(ButtonClosedDialogTest, AMinimisedDialogShowsItselfAgain)
{
    ButtonClosedDialog dialog;
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    QElapsedTimer deadline;
    deadline.start();
    // The restore may come through queued events, so events are processed 50 ms at a time. The
    // loop stops once the dialog is no longer minimised, or after 10 s.
    while (dialog.isMinimized() && deadline.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(dialog.isMinimized());
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace tapemill
