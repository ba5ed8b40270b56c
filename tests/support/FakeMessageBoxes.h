#pragma once

#include "MessageBoxes.h"

#include <QList>

namespace tapemill::test {

struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
};

// Records every box and answers from the test's queue; with the queue empty
// it answers Ok, Cancel or No, the safe choice of each kind of box.
class FakeMessageBoxes : public MessageBoxes {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override;

    void queueAnswer(MessageAnswer answer) { m_answers.append(answer); }
    const QList<ShownMessage>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<MessageAnswer> m_answers;
    QList<ShownMessage> m_shown;
};

} // namespace tapemill::test
