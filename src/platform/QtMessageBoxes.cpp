/*
 * Shows a modal QMessageBox for the program's message requests. It translates the icon and button
 * choices into Qt's, and the pressed button back into a MessageAnswer.
 */
#include "QtMessageBoxes.h"

#include <QMessageBox>

namespace tapemill {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    // MessageIcon::None, and any value not listed, shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Every button other than Cancel, Yes and No, Ok included, answers Ok.
MessageAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

MessageAnswer QtMessageBoxes::show(const QString& text, const QString& caption, MessageIcon icon,
                                   MessageButtons buttons)
{
    // Escape or the title bar's close button answer Cancel or No, which
    // QMessageBox picks by itself.
    QMessageBox box(boxIcon(icon), caption, text, boxButtons(buttons), m_owner);
    // exec blocks until the box is closed and returns the standard button that closed it.
    return answerOf(box.exec());
}

} // namespace tapemill
