/*
 * Shows real QMessageBox dialogs through QtMessageBoxes and answers them from a zero-delay timer,
 * which fires once the modal loop of show is running. The first test checks that each button set
 * and icon gives the matching box, and that a click or Escape maps back to the matching answer.
 * The second test checks that the label breaks lines only where the text itself does.
 */
#include "QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// What the user does with the box once it is open: click one of its
// buttons, or press Escape (0).
void answerOpenBox(QMessageBox::StandardButton click, QMessageBox::Icon* seenIcon, QString* seenCaption)
{
    // The timer must be armed before show is called; it fires inside the box's modal event loop,
    // when the box is the active modal widget.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *seenIcon = box->icon();
        *seenCaption = box->windowTitle();
        // NoButton stands for Escape, which the cases expect to answer Cancel for OkCancel and No
        // for YesNo.
        if (click == QMessageBox::NoButton) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        } else {
            box->button(click)->click();
        }
    });
}

} // namespace

TEST(QtMessageBoxes, AnswersWithTheButtonTheUserChose)
{
    const struct {
        MessageButtons buttons;
        MessageIcon icon;
        QMessageBox::StandardButton click;
        MessageAnswer answer;
        QMessageBox::Icon boxIcon;
    } cases[] = {
        {MessageButtons::Ok, MessageIcon::Critical, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::Critical},
        {MessageButtons::OkCancel, MessageIcon::None, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::NoIcon},
        {MessageButtons::OkCancel, MessageIcon::None, QMessageBox::NoButton, MessageAnswer::Cancel, QMessageBox::NoIcon},
        {MessageButtons::YesNo, MessageIcon::None, QMessageBox::Yes, MessageAnswer::Yes, QMessageBox::NoIcon},
        {MessageButtons::YesNo, MessageIcon::Information, QMessageBox::NoButton, MessageAnswer::No,
         QMessageBox::Information},
    };
    QtMessageBoxes boxes;
    for (const auto& c : cases) {
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenCaption;
        answerOpenBox(c.click, &seenIcon, &seenCaption);
        EXPECT_EQ(boxes.show(QStringLiteral("Do you really want to exit the program?"), QStringLiteral("Tapemill 1.01"),
                             c.icon, c.buttons),
                  c.answer);
        EXPECT_EQ(seenIcon, c.boxIcon);
        EXPECT_EQ(seenCaption, QStringLiteral("Tapemill 1.01"));
    }
}

TEST(QtMessageBoxes, LinesBreakOnlyWhereTheTextBreaksThem)
{
    const QString text = QStringLiteral(
        "The wme file you have specified includes the audio codec 'MPEGLayer-3'.\r\n"
        "It is necessary for Windows Media Encoder to add a registry entry to process that codec.\r\n"
        "Is it ok that the program adds the registry entry?");
    int labelHeight = 0;
    // Starting at 1 makes the bounds below fail if the timer never ran, since a height of 0 is not
    // at least 3.
    int lineHeight = 1;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The label is found by the object name QMessageBox gives its text label.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        labelHeight = label->height();
        lineHeight = label->fontMetrics().lineSpacing();
        box->button(QMessageBox::Yes)->click();
    });
    QtMessageBoxes().show(text, QStringLiteral("Tapemill 1.01"), MessageIcon::None, MessageButtons::YesNo);
    // Three lines need at least 3 line spacings but less than 4; a wrapped line would push the
    // height to 4 or more.
    EXPECT_GE(labelHeight, 3 * lineHeight);
    EXPECT_LT(labelHeight, 4 * lineHeight) << "three lines, none of them wrapped";
}
