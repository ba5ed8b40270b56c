#pragma once

#include <QObject>

class QLineEdit;

namespace tapemill {

// Makes a text box take no typing, backspace and delete included, and no
// pasting, while it keeps the look of an editable field: its text changes
// only when the program sets it. Moving through the text and copying it
// still work.
class DiscardTyping : public QObject {
    Q_OBJECT
public:
    explicit DiscardTyping(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tapemill
