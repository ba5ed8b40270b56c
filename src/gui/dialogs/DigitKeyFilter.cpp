#include "DigitKeyFilter.h"
#include "dialogs/DialogKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tapemill {

namespace {

bool passes(const QKeyEvent& key)
{
    // The editing shortcuts arrive as control characters, which are swallowed
    // like every other character.
    for (const auto shortcut : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Undo,
                                QKeySequence::Redo}) {
        if (key.matches(shortcut))
            return false;
    }
    if (key.key() == Qt::Key_Backspace || isDialogKey(key))
        return true;
    const QString text = key.text();
    if (text.isEmpty())
        return true;
    return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

} // namespace

DigitKeyFilter::DigitKeyFilter(QLineEdit* field) : QObject(field)
{
    // Text composed by an input method arrives without key presses.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->installEventFilter(this);
}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !passes(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tapemill
