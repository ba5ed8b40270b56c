/*
 * Checks that QtMessageBoxes::show opens a modal QMessageBox with the given caption and the icon
 * that matches the MessageIcon. It also checks that the pressed button is mapped to a
 * MessageAnswer. Before each show, answerOpenBox queues a timer that answers the box from inside
 * its own event loop. Escape answers Cancel for OkCancel and No for YesNo.
 */
#include "platform/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// What the user does with the box once it is open: click one of its
// buttons, or press Escape (0).
void answerOpenBox(QMessageBox::StandardButton click, QMessageBox::Icon* seenIcon, QString* seenCaption)
{
    // A zero-delay single shot runs when events are next processed. show blocks inside the box's
    // modal loop, so the box is already open by then. The pointers stay valid because show does
    // not return until the box is answered.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *seenIcon = box->icon();
        *seenCaption = box->windowTitle();
        // NoButton stands for pressing Escape instead of clicking.
        if (click == QMessageBox::NoButton) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        } else {
            // Clicking the standard button closes the box with that button as its result.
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
    // One instance serves every case, so each show must leave no box open behind it.
    QtMessageBoxes boxes;
    for (const auto& c : cases) {
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenCaption;
        answerOpenBox(c.click, &seenIcon, &seenCaption);
        EXPECT_EQ(boxes.show(QStringLiteral("Do you really want to exit the program?"), QStringLiteral("Tapemill 1.01"),
                             c.icon, c.buttons),
                  c.answer);
        // The icon and caption are seen on the open box itself, not taken from the answer.
        EXPECT_EQ(seenIcon, c.boxIcon);
        EXPECT_EQ(seenCaption, QStringLiteral("Tapemill 1.01"));
    }
}
