/*
 * Filters a text box's events so that key presses which would edit it, and middle-button pastes,
 * never reach it. Dialog keys, copy and select all still pass. The constructor also turns off the
 * context menu, drops and the input method, which change text without any key press this filter
 * would see.
 */
#include "DiscardTyping.h"
#include "dialogs/DialogKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>

namespace tapemill {

namespace {

bool passesThrough(const QKeyEvent& key)
{
    // Copy and select all are let through before editsText runs, since they arrive with
    // control-character text and would count as edits.
    return isDialogKey(key) || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll);
}

bool editsText(const QKeyEvent& key)
{
    return !key.text().isEmpty() || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete
        || key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo)
        || key.matches(QKeySequence::Redo);
}

} // namespace

DiscardTyping::DiscardTyping(QLineEdit* field) : QObject(field)
{
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
    // Text composed by an input method arrives without key presses.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->installEventFilter(this);
}

bool DiscardTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Returning true eats the event; keys that move the cursor have no text and fall through.
        if (!passesThrough(key) && editsText(key))
            return true;
    }
    // The middle button pastes the X11 selection.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<const QMouseEvent&>(*event).button() == Qt::MiddleButton)
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tapemill
