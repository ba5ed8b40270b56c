/*
 * Checks how the status display turns a status text, an icon and a list of causes needing the user
 * into the window caption, window icon and tray tip. A fake host records each call the display
 * makes. The display holds the fixture's in-tray and stopped flags by reference, so tests flip
 * them between calls and see the effect. AddTrayIcon and RemoveTrayIcon also write back to the
 * in-tray flag. A repeated status text is skipped, so tests that reuse a text first show an empty
 * status or clear the record.
 */
#include "Catalogue.h"
#include "StatusSink.h"
#include "tray/StatusDisplay.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace tapemill;

namespace {

// Records what the status display does to the window and the tray.
class FakeTrayHost : public TrayHost {
public:
    // Caption changes and progress go only to fields, never to calls, so the call list shows icon
    // and tray changes in order.
    void setCaption(const QString& caption) override { caption_ = caption; }
    void setWindowIcon(StatusIcon iconId) override
    {
        windowIcon = iconId;
        calls.append(QStringLiteral("icon %1").arg(int(iconId)));
    }
    // Each entry carries the icon's number and the tip, so comparing lists checks order as well as
    // content.
    void trayAdd(StatusIcon iconId, const QString& tip) override { calls.append(QStringLiteral("add %1 %2").arg(int(iconId)).arg(tip)); }
    void trayModify(StatusIcon iconId, const QString& tip) override
    {
        lastTip = tip;
        calls.append(QStringLiteral("modify %1 %2").arg(int(iconId)).arg(tip));
    }
    void showProgress(StatusIcon, const QString& tip, const QString&) override { lastTip = tip; }
    void trayDelete() override { calls.append(QStringLiteral("delete")); }
    void hideWindow() override { calls.append(QStringLiteral("hide")); }

    QString caption_;
    std::optional<StatusIcon> windowIcon;
    QString lastTip;
    QStringList calls;
};

class StatusDisplayTest : public ::testing::Test {
protected:
    FakeTrayHost host;
    bool bInTray = true;
    bool bStopped = false;
    // Declared after host and the flags it refers to, so they exist when it is built.
    StatusDisplay display{host, bInTray, bStopped};
};

} // namespace

TEST_F(StatusDisplayTest, NewStatusGoesToCaptionIconAndTip)
{
    display.ShowStatus(QStringLiteral("Converting"), StatusIcon::Busy);
    EXPECT_EQ(host.caption_, QStringLiteral("Converting"));
    // Busy is numbered 102; the window icon is set before the tray tip is changed.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("icon 102"), QStringLiteral("modify 102 Converting")}));
}

TEST_F(StatusDisplayTest, SameTextAgainChangesNothingNotEvenTheIcon)
{
    display.ShowStatus(QStringLiteral("Waiting"), StatusIcon::Idle);
    host.calls.clear();
    // Only the text is compared: a new icon under the same text makes no call, and the old icon
    // stays.
    display.ShowStatus(QStringLiteral("Waiting"), StatusIcon::Transfer);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(display.iconId(), StatusIcon::Idle);

    display.ShowStatus(QStringLiteral("waiting"), StatusIcon::Transfer);
    EXPECT_EQ(display.iconId(), StatusIcon::Transfer) << "the comparison minds case";
}

TEST_F(StatusDisplayTest, WhileStoppedOnlyATransferKeepsItsIcon)
{
    // While stopped, every asked icon but Transfer is shown as Stopped; each case's text differs
    // so none is skipped.
    bStopped = true;
    const struct {
        StatusIcon asked;
        StatusIcon shown;
    } cases[] = {{StatusIcon::Idle, StatusIcon::Stopped},
                 {StatusIcon::Busy, StatusIcon::Stopped},
                 {StatusIcon::Transfer, StatusIcon::Transfer},
                 {StatusIcon::Stopped, StatusIcon::Stopped}};
    for (const auto& c : cases) {
        display.ShowStatus(QStringLiteral("status %1").arg(int(c.asked)), c.asked);
        EXPECT_EQ(host.windowIcon, c.shown) << int(c.asked);
        EXPECT_TRUE(host.calls.constLast().startsWith(QStringLiteral("modify %1 ").arg(int(c.shown)))) << int(c.asked);
    }
}

TEST_F(StatusDisplayTest, TipHoldsTheFirst127Characters)
{
    const QString text = QString(150, u'a') + QString(50, u'b');
    display.ShowStatus(text, StatusIcon::Idle);
    EXPECT_EQ(host.caption_, text);
    // The caption keeps the whole text, while the tip stops at 127 characters.
    EXPECT_EQ(host.lastTip, QString(127, u'a'));

    // The emoji takes two UTF-16 units at positions 127 and 128, so a cut at 127 would split it;
    // the tip drops it and ends at 126.
    const QString emojiAtTheCut = QString(126, u'x') + QStringLiteral("\U0001F4FA") + QStringLiteral("tail");
    display.ShowStatus(emojiAtTheCut, StatusIcon::Idle);
    EXPECT_EQ(host.lastTip, QString(126, u'x')) << "no half character at the end";
}

TEST_F(StatusDisplayTest, OutOfTheTrayTheCaptionIsTheTitle)
{
    bInTray = false;
    // Gives the icon a known value without showing a status.
    display.setIcon(StatusIcon::Idle);
    host.calls.clear();
    // Out of the tray the caption is the title, no host call is made and the icon is not changed.
    display.ShowStatus(QStringLiteral("Converting"), StatusIcon::Busy);
    EXPECT_EQ(host.caption_, GetRcString(MessageId::Title));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(display.iconId(), StatusIcon::Idle);
}

TEST_F(StatusDisplayTest, AddingAndRemovingTheTrayIcon)
{
    bInTray = false;
    display.setCaption(QStringLiteral("Tapemill 1.01"));
    display.setIcon(StatusIcon::Idle);
    host.calls.clear();

    // Adding uses the current icon, Idle numbered 101, with the caption as tip, then hides the
    // window and sets the shared flag.
    display.AddTrayIcon();
    EXPECT_TRUE(bInTray);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("add 101 Tapemill 1.01"), QStringLiteral("hide")}));

    host.calls.clear();
    display.RemoveTrayIcon();
    EXPECT_FALSE(bInTray);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("delete")});
}

TEST_F(StatusDisplayTest, ProgressIsASecondLineOfTheTipThatTheCutLeavesWhole)
{
    // A local display shadows the fixture's one over the same host and flags.
    StatusDisplay display(host, bInTray, bStopped);
    const QString longStatus = QString(200, u'x');
    display.ShowStatus(longStatus, StatusIcon::Busy);
    display.ShowProgress(QStringLiteral("42% · 3:10 left"));
    // The status is cut to kTipLength before the newline, so the progress line itself is never
    // cut.
    EXPECT_EQ(host.lastTip, QString(StatusDisplay::kTipLength, u'x') + QStringLiteral("\n42% · 3:10 left"));
    EXPECT_EQ(host.caption_, longStatus) << "the caption is the status alone";

    display.ShowStatus(QStringLiteral("All mpg files in D:\\Rec are already converted."), StatusIcon::Idle);
    EXPECT_EQ(host.lastTip, QStringLiteral("All mpg files in D:\\Rec are already converted.")) << "a new status drops it";
}

TEST_F(StatusDisplayTest, WhileTheUserIsNeededIdleShowsAttentionButAStopStaysAStop)
{
    const struct {
        StatusIcon asked;
        bool stopped;
        StatusIcon shown;
    } cases[] = {
        {StatusIcon::Idle, false, StatusIcon::Attention}, {StatusIcon::Attention, false, StatusIcon::Attention},
        {StatusIcon::Busy, false, StatusIcon::Busy},      {StatusIcon::Transfer, false, StatusIcon::Transfer},
        {StatusIcon::Idle, true, StatusIcon::Stopped},    {StatusIcon::Attention, true, StatusIcon::Stopped}};
    // With a cause present, Idle turns into Attention and Busy and Transfer stay; being stopped
    // overrides both Idle and Attention.
    display.setAttention({QStringLiteral("no copy reached the memory card")});
    for (const auto& c : cases) {
        bStopped = c.stopped;
        display.ShowStatus(QStringLiteral("status %1 %2").arg(int(c.asked)).arg(c.stopped), c.asked);
        EXPECT_EQ(host.windowIcon, c.shown) << int(c.asked) << ' ' << c.stopped;
    }
}

TEST_F(StatusDisplayTest, TheCauseComingAndGoingChangesIconAndTipUnderTheSameStatus)
{
    const QString status = QStringLiteral("All mpg files in D:\\Rec are already converted.");
    const QString reason =
        QStringLiteral("Kept the source D:\\Rec\\news.mpg for now: no copy reached the memory card.");
    display.ShowStatus(status, StatusIcon::Idle);

    // A new cause redraws the icon and tip under the current status without another ShowStatus.
    display.setAttention({reason});
    EXPECT_EQ(host.caption_, status) << "the status text stays as it is";
    EXPECT_EQ(host.windowIcon, StatusIcon::Attention);
    EXPECT_EQ(host.lastTip, status + u'\n' + reason);

    host.calls.clear();
    display.setAttention({reason});
    EXPECT_TRUE(host.calls.isEmpty()) << "the same cause again changes nothing";

    // Clearing the causes brings back the asked icon and the plain tip.
    display.setAttention({});
    EXPECT_EQ(host.windowIcon, StatusIcon::Idle);
    EXPECT_EQ(host.lastTip, status);
}

TEST_F(StatusDisplayTest, TheTipGivesTheReasonWhole)
{
    const QString longHold = QStringLiteral("D:\\Rec\\news.mpg cannot be converted for now: ") + QString(120, u'r')
                             + QStringLiteral(". Tapemill tries again by itself.");
    const QString shortHold = QStringLiteral("D:\\Rec\\a.mpg cannot be converted for now: no room.");
    const QString cut = longHold.left(StatusDisplay::kTipLength);
    // When the status is itself a cause, the tip adds it whole only if the cut shortened it. Any
    // other status gets the last cause in the list. With no causes, the tip is just the cut
    // status.
    const struct {
        const char* what;
        QString status;
        QStringList attention;
        QString tip;
    } cases[] = {
        {"its own status, cut", longHold, {shortHold, longHold}, cut + u'\n' + longHold},
        {"its own status, whole", shortHold, {shortHold, longHold}, shortHold},
        {"another status, the latest cause",
         QStringLiteral("Waiting"),
         {shortHold, longHold},
         QStringLiteral("Waiting\n") + longHold},
        {"nothing needs the user", longHold, {}, cut},
    };
    for (const auto& c : cases) {
        display.setAttention(c.attention);
        display.ShowStatus(c.status, StatusIcon::Attention);
        EXPECT_EQ(host.lastTip, c.tip) << c.what;
        // An empty status between cases makes the next text new, so ShowStatus is not skipped.
        display.ShowStatus(QString(), StatusIcon::Idle);
    }
    display.setAttention({longHold});
    display.ShowStatus(longHold, StatusIcon::Attention);
    display.ShowProgress(QStringLiteral("42%"));
    EXPECT_EQ(host.lastTip, cut + u'\n' + longHold + QStringLiteral("\n42%")) << "progress comes last";
}
