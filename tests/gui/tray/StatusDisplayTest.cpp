#include "Catalogue.h"
#include "StatusSink.h"
#include "tray/StatusDisplay.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// Records what the status display does to the window and the tray.
class FakeTrayHost : public TrayHost {
public:
    void setCaption(const QString& caption) override { caption_ = caption; }
    void setWindowIcon(int iconId) override
    {
        windowIcon = iconId;
        calls.append(QStringLiteral("icon %1").arg(iconId));
    }
    void trayAdd(int iconId, const QString& tip) override { calls.append(QStringLiteral("add %1 %2").arg(iconId).arg(tip)); }
    void trayModify(int iconId, const QString& tip) override
    {
        lastTip = tip;
        calls.append(QStringLiteral("modify %1 %2").arg(iconId).arg(tip));
    }
    void showProgress(int, const QString& tip, const QString&) override { lastTip = tip; }
    void trayDelete() override { calls.append(QStringLiteral("delete")); }
    void hideWindow() override { calls.append(QStringLiteral("hide")); }

    QString caption_;
    int windowIcon = 0;
    QString lastTip;
    QStringList calls;
};

class StatusDisplayTest : public ::testing::Test {
protected:
    FakeTrayHost host;
    bool bInTray = true;
    bool bStopped = false;
    StatusDisplay display{host, bInTray, bStopped};
};

} // namespace

TEST_F(StatusDisplayTest, NewStatusGoesToCaptionIconAndTip)
{
    display.ShowStatus(QStringLiteral("Converting"), icon::kBusy);
    EXPECT_EQ(host.caption_, QStringLiteral("Converting"));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("icon 102"), QStringLiteral("modify 102 Converting")}));
}

TEST_F(StatusDisplayTest, SameTextAgainChangesNothingNotEvenTheIcon)
{
    display.ShowStatus(QStringLiteral("Waiting"), icon::kIdle);
    host.calls.clear();
    display.ShowStatus(QStringLiteral("Waiting"), icon::kTransfer);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(display.iconId(), icon::kIdle);

    display.ShowStatus(QStringLiteral("waiting"), icon::kTransfer);
    EXPECT_EQ(display.iconId(), icon::kTransfer) << "the comparison minds case";
}

TEST_F(StatusDisplayTest, WhileStoppedOnlyATransferKeepsItsIcon)
{
    bStopped = true;
    const struct {
        int asked;
        int shown;
    } cases[] = {{icon::kIdle, icon::kStopped},
                 {icon::kBusy, icon::kStopped},
                 {icon::kTransfer, icon::kTransfer},
                 {icon::kStopped, icon::kStopped}};
    for (const auto& c : cases) {
        display.ShowStatus(QStringLiteral("status %1").arg(c.asked), c.asked);
        EXPECT_EQ(host.windowIcon, c.shown) << c.asked;
        EXPECT_TRUE(host.calls.constLast().startsWith(QStringLiteral("modify %1 ").arg(c.shown))) << c.asked;
    }
}

TEST_F(StatusDisplayTest, TipHoldsTheFirst127Characters)
{
    const QString text = QString(150, u'a') + QString(50, u'b');
    display.ShowStatus(text, icon::kIdle);
    EXPECT_EQ(host.caption_, text);
    EXPECT_EQ(host.lastTip, QString(127, u'a'));

    const QString emojiAtTheCut = QString(126, u'x') + QStringLiteral("\U0001F4FA") + QStringLiteral("tail");
    display.ShowStatus(emojiAtTheCut, icon::kIdle);
    EXPECT_EQ(host.lastTip, QString(126, u'x')) << "no half character at the end";
}

TEST_F(StatusDisplayTest, OutOfTheTrayTheCaptionIsTheTitle)
{
    bInTray = false;
    display.setIcon(icon::kIdle);
    host.calls.clear();
    display.ShowStatus(QStringLiteral("Converting"), icon::kBusy);
    EXPECT_EQ(host.caption_, GetRcString(MessageId::Title));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(display.iconId(), icon::kIdle);
}

TEST_F(StatusDisplayTest, AddingAndRemovingTheTrayIcon)
{
    bInTray = false;
    display.setCaption(QStringLiteral("Tapemill 1.01"));
    display.setIcon(icon::kIdle);
    host.calls.clear();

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
    StatusDisplay display(host, bInTray, bStopped);
    const QString longStatus = QString(200, u'x');
    display.ShowStatus(longStatus, icon::kBusy);
    display.ShowProgress(QStringLiteral("42% · 3:10 left"));
    EXPECT_EQ(host.lastTip, QString(StatusDisplay::kTipLength, u'x') + QStringLiteral("\n42% · 3:10 left"));
    EXPECT_EQ(host.caption_, longStatus) << "the caption is the status alone";

    display.ShowStatus(QStringLiteral("All mpg files in D:\\Rec are already converted."), icon::kIdle);
    EXPECT_EQ(host.lastTip, QStringLiteral("All mpg files in D:\\Rec are already converted.")) << "a new status drops it";
}
