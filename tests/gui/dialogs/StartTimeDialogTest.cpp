/*
 * Drives the start-time dialog through its named child widgets. A fake platform supplies the
 * clock, message boxes and files, and a settings store lasts for the whole test. Each test opens a
 * fresh dialog and types or sets the hour and minute fields. It then checks the waiting-time memo,
 * the choice the dialog returns after a button click, the message boxes it raised and what it
 * wrote to the store. Tests that reopen the dialog rely on the store outliving the first dialog,
 * so a saved proposal fills the fields of the next one.
 */
#include "Catalogue.h"
#include "FakePlatform.h"
#include "dialogs/StartTimeDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace tapemill;

// The fake clock shows 10:00 unless a test moves it.
class StartTimeDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<frmTime> open()
    {
        // Built on the fixture's platform and store and shown, because tests read isVisible to
        // tell whether a button closed it.
        auto dialog = std::make_unique<frmTime>(fake.platform(), store);
        dialog->show();
        return dialog;
    }

    template <typename Widget>
    static Widget* control(const frmTime& dialog, const char* name)
    {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void; a missing child is reported by its object name.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QLineEdit* hours(const frmTime& dialog) { return control<QLineEdit>(dialog, "txtHH"); }
    static QLineEdit* minutes(const frmTime& dialog) { return control<QLineEdit>(dialog, "txtMM"); }
    static QString memo(const frmTime& dialog) { return control<QLabel>(dialog, "lblMemo")->text(); }
    static void click(const frmTime& dialog, const char* button) { control<QPushButton>(dialog, button)->click(); }

    // Sets both fields directly, which skips the per-key digit filter; the memo is read right
    // after, so it follows text changes without a timer tick.
    static void enter(const frmTime& dialog, const QString& hh, const QString& mm)
    {
        hours(dialog)->setText(hh);
        minutes(dialog)->setText(mm);
    }

    // Expected memo for a wait of h hours and m minutes; refusal cases pass dashes where no wait
    // can be worked out.
    static QString waiting(const char* h, const char* m)
    {
        return GetRcText(MessageId::WaitingTime, {QString::fromLatin1(h), QString::fromLatin1(m)});
    }

    QString stored(int key) const { return store.ReadSetting(key, QStringLiteral("<none>")); }

    // Declared before store, so the fake's files and program folder exist when the store is built
    // from them.
    test::FakePlatform fake;
    SettingsStore store{fake.files, fake.programFolder};
};

TEST_F(StartTimeDialogTest, ShowsItsTexts)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), GetRcString(MessageId::Title));
    EXPECT_EQ(control<QLabel>(*dialog, "lblTitle")->text(), GetRcString(MessageId::StartTimeInstruction));
    EXPECT_EQ(control<QLabel>(*dialog, "lblStartTime")->text(), GetRcString(MessageId::StartTime));
    EXPECT_EQ(control<QLabel>(*dialog, "lblColon")->text(), QStringLiteral(":"));
    EXPECT_EQ(control<QPushButton>(*dialog, "cmdOK")->text(), GetRcString(MessageId::RunButton));
    EXPECT_EQ(control<QPushButton>(*dialog, "cmdCancel")->text(), GetRcString(MessageId::ExitButton));
    EXPECT_EQ(control<QPushButton>(*dialog, "cmdRunAtNow")->text(), GetRcString(MessageId::RunNowButton));
    EXPECT_EQ(control<QRadioButton>(*dialog, "opt0")->text(), GetRcString(MessageId::SameTime));
    EXPECT_EQ(control<QRadioButton>(*dialog, "opt1")->text(), GetRcString(MessageId::SameWait));
    EXPECT_EQ(control<QLabel>(*dialog, "lblCurrentTime")->text(), GetRcString(MessageId::CurrentTime) + "     10  :  00");
}

TEST_F(StartTimeDialogTest, EntriesAtTenOClock)
{
    // Hours 24 to 47 mean the next day: 30:15 starts at 6:15, 20 h 15 min or 1215 minutes after
    // 10:00. 09:00 is already past, so it also rolls to tomorrow: 23 h, 1380 minutes.
    struct Case {
        const char* hh;
        const char* mm;
        const char* waitHours;
        const char* waitMinutes;
        qint16 startHH;
        qint32 minutesLeft;
    } cases[] = {
        {"11", "30", "1", "30", 11, 90},   {"09", "00", "23", "0", 9, 1380}, {"30", "15", "20", "15", 6, 1215},
        {"24", "00", "14", "0", 0, 840},   {"47", "59", "13", "59", 23, 839},
    };
    for (const Case& c : cases) {
        const auto dialog = open();
        enter(*dialog, c.hh, c.mm);
        EXPECT_EQ(memo(*dialog), waiting(c.waitHours, c.waitMinutes)) << c.hh << ":" << c.mm;
        click(*dialog, "cmdOK");
        // A valid OK hides the dialog, and its choice stays readable afterwards.
        EXPECT_FALSE(dialog->isVisible()) << c.hh << ":" << c.mm;
        const StartTimeChoice choice = dialog->choice();
        EXPECT_EQ(choice.kind, StartTimeChoice::Kind::Run);
        EXPECT_EQ(choice.StartHH, c.startHH) << c.hh << ":" << c.mm;
        EXPECT_EQ(choice.StartMM, QString::fromLatin1(c.mm).toInt());
        EXPECT_EQ(choice.MinutesLeft, c.minutesLeft) << c.hh << ":" << c.mm;
    }
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
}

TEST_F(StartTimeDialogTest, RunRefusesEntriesThatGiveNoWait)
{
    // Hour 48, minute 60 and an empty field show dashes and raise message 307; 10:00 against the
    // 10:00 clock gives a zero wait and raises 312 instead.
    struct Case {
        const char* hh;
        const char* mm;
        const char* waitHours;
        const char* waitMinutes;
        int message;
    } cases[] = {
        {"48", "00", "-", "-", 307}, {"10", "60", "-", "-", 307}, {"", "30", "-", "-", 307},
        {"10", "", "-", "-", 307},   {"10", "00", "0", "0", 312},
    };
    for (const Case& c : cases) {
        // Boxes from earlier loop runs would still be recorded, so each case starts with an empty
        // record.
        fake.messageBoxes.clear();
        const auto dialog = open();
        enter(*dialog, c.hh, c.mm);
        EXPECT_EQ(memo(*dialog), waiting(c.waitHours, c.waitMinutes)) << c.hh << ":" << c.mm;
        click(*dialog, "cmdOK");
        EXPECT_TRUE(dialog->isVisible()) << c.hh << ":" << c.mm;
        ASSERT_EQ(fake.messageBoxes.shown().size(), 1) << c.hh << ":" << c.mm;
        const test::ShownMessage& box = fake.messageBoxes.shown()[0];
        EXPECT_EQ(box.text, GetRcString(MessageId(c.message)));
        EXPECT_EQ(box.caption, GetRcString(MessageId::Title));
        EXPECT_EQ(box.icon, MessageIcon::Critical);
    }
    // No refused entry wrote a proposal.
    EXPECT_EQ(stored(key::kProposalKind), QStringLiteral("<none>"));
}

TEST_F(StartTimeDialogTest, FieldsTakeOnlyDigitsAndKeepTheLastTwo)
{
    const auto dialog = open();
    QLineEdit* hh = hours(*dialog);
    hh->clear();
    // Letters and the colon are dropped and only the last two digits stay: 1, then 12, then 23.
    QTest::keyClicks(hh, "1a2:3");
    EXPECT_EQ(hh->text(), QStringLiteral("23"));
    QTest::keyClick(hh, Qt::Key_Backspace);
    EXPECT_EQ(hh->text(), QStringLiteral("2"));

    QLineEdit* mm = minutes(*dialog);
    mm->clear();
    QTest::keyClicks(mm, "x-5 ");
    EXPECT_EQ(mm->text(), QStringLiteral("5"));
}

TEST_F(StartTimeDialogTest, PastedTextCountsOnlyWhenItIsDigits)
{
    const auto dialog = open();
    QLineEdit* mm = minutes(*dialog);
    hours(*dialog)->setText(QStringLiteral("11"));
    // Pasted text is judged whole: 7 gives 11:07, a wait of 1 h 7 min, while x7 leaves the memo
    // with dashes.
    for (const auto& [pasted, expected] : {std::pair{"7", "1 h 7 min."}, std::pair{"x7", "- h - min."}}) {
        mm->clear();
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        mm->paste();
        EXPECT_TRUE(memo(*dialog).endsWith(QString::fromLatin1(expected))) << memo(*dialog).toStdString();
    }
}

TEST_F(StartTimeDialogTest, WaitCountsDownWithTheClock)
{
    const auto dialog = open();
    const auto* timer = dialog->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    enter(*dialog, QStringLiteral("11"), QStringLiteral("30"));
    // UpdateWaitingTime is called directly instead of waiting for Timer1; 61 seconds move the
    // clock to 10:01 and the wait from 1:30 to 1:29.
    fake.clock.advanceMs(61 * 1000);
    dialog->UpdateWaitingTime();
    EXPECT_EQ(control<QLabel>(*dialog, "lblCurrentTime")->text(), GetRcString(MessageId::CurrentTime) + "     10  :  01");
    EXPECT_EQ(memo(*dialog), waiting("1", "29"));
}

TEST_F(StartTimeDialogTest, FirstRunProposesAnHourAndTenMinutesFromNow)
{
    const auto dialog = open();
    // With nothing stored, the same-wait option is picked and 10:00 plus 1 h 10 min is proposed.
    EXPECT_TRUE(control<QRadioButton>(*dialog, "opt1")->isChecked());
    EXPECT_EQ(hours(*dialog)->text(), QStringLiteral("11"));
    EXPECT_EQ(minutes(*dialog)->text(), QStringLiteral("10"));
    EXPECT_EQ(memo(*dialog), waiting("1", "10"));
}

TEST_F(StartTimeDialogTest, SameWaitIsSavedAndProposedNextTime)
{
    {
        const auto dialog = open();
        control<QRadioButton>(*dialog, "opt1")->setChecked(true);
        enter(*dialog, QStringLiteral("12"), QStringLiteral("05"));
        // Leaving the block destroys the dialog, so the checks below see only what reached the
        // store.
        click(*dialog, "cmdOK");
    }
    EXPECT_EQ(stored(key::kProposalKind), QStringLiteral("1"));
    // Same wait stores the wait, not the clock time: 12:05 at 10:00 is 2 h 5 min, written without
    // padding.
    EXPECT_EQ(stored(key::kProposalHour), QStringLiteral("2"));
    EXPECT_EQ(stored(key::kProposalMinute), QStringLiteral("5"));

    // At 23:00 the saved 2 h 5 min wait wraps past midnight to 01:05, shown padded to two digits.
    fake.clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 0)));
    const auto next = open();
    EXPECT_TRUE(control<QRadioButton>(*next, "opt1")->isChecked());
    EXPECT_EQ(hours(*next)->text(), QStringLiteral("01"));
    EXPECT_EQ(minutes(*next)->text(), QStringLiteral("05"));
}

TEST_F(StartTimeDialogTest, SameClockTimeIsSavedAsTypedAndProposedNextTime)
{
    {
        const auto dialog = open();
        control<QRadioButton>(*dialog, "opt0")->setChecked(true);
        enter(*dialog, QStringLiteral("7"), QStringLiteral("05"));
        click(*dialog, "cmdOK");
        EXPECT_EQ(dialog->choice().StartHH, 7);
    }
    EXPECT_EQ(stored(key::kProposalKind), QStringLiteral("0"));
    // Same clock time stores the text as typed, 7 and 05, and pads it only when shown.
    EXPECT_EQ(stored(key::kProposalHour), QStringLiteral("7"));
    EXPECT_EQ(stored(key::kProposalMinute), QStringLiteral("05"));

    const auto next = open();
    EXPECT_TRUE(control<QRadioButton>(*next, "opt0")->isChecked());
    EXPECT_EQ(hours(*next)->text(), QStringLiteral("07"));
    EXPECT_EQ(minutes(*next)->text(), QStringLiteral("05"));
}

TEST_F(StartTimeDialogTest, StoredClockTimeCarriesAndNonNumbersAreIgnored)
{
    // Minute 70 carries one hour into 25, giving 26, which wraps to 02:10. A non-number or empty
    // value drops the whole proposal, and both fields show the fake clock's 10:00.
    struct Case {
        const char* hour;
        const char* minute;
        const char* hh;
        const char* mm;
    } cases[] = {{"25", "70", "02", "10"}, {"x", "30", "10", "00"}, {"", "", "10", "00"}};
    store.WriteSetting(key::kProposalKind, QStringLiteral("0"));
    for (const Case& c : cases) {
        store.WriteSetting(key::kProposalHour, QString::fromLatin1(c.hour));
        store.WriteSetting(key::kProposalMinute, QString::fromLatin1(c.minute));
        const auto dialog = open();
        EXPECT_EQ(hours(*dialog)->text(), QString::fromLatin1(c.hh)) << c.hour << ":" << c.minute;
        EXPECT_EQ(minutes(*dialog)->text(), QString::fromLatin1(c.mm)) << c.hour << ":" << c.minute;
    }
}

TEST_F(StartTimeDialogTest, RunNowAndExitSaveNothing)
{
    const auto now = open();
    click(*now, "cmdRunAtNow");
    EXPECT_FALSE(now->isVisible());
    EXPECT_EQ(now->choice().kind, StartTimeChoice::Kind::RunNow);
    // Run now reports 99 for both start fields and no minutes left.
    EXPECT_EQ(now->choice().StartHH, 99);
    EXPECT_EQ(now->choice().StartMM, 99);
    EXPECT_EQ(now->choice().MinutesLeft, 0);

    const auto exit = open();
    click(*exit, "cmdCancel");
    EXPECT_FALSE(exit->isVisible());
    EXPECT_EQ(exit->choice().kind, StartTimeChoice::Kind::Exit);
    // Neither button creates the settings file.
    EXPECT_FALSE(fake.fileExists(store.settingsFilePath()));
}

TEST_F(StartTimeDialogTest, ClosesOnlyThroughItsButtons)
{
    const auto dialog = open();
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Reject, close and Escape all leave the dialog shown.
    dialog->reject();
    dialog->close();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}
