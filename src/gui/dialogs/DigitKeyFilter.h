#pragma once

#include <QObject>

class QLineEdit;

namespace tapemill {

// Lets only the digits 0 to 9 and backspace be typed into a text box; every
// other character key is swallowed, the editing shortcuts (Ctrl+V, Ctrl+X,
// Ctrl+C, Ctrl+Z) among them. Keys without a character (arrows, Delete) and
// the dialog keys Tab, Return and Escape are not the filter's business. The
// field's own edit menu can still paste.
class DigitKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit DigitKeyFilter(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tapemill
