/*
 * Records each box, then answers from the queued answers in order, or with SafeAnswer for its
 * buttons once the queue is empty.
 */
#include "FakeMessageBoxes.h"

namespace tapemill::test {

MessageAnswer FakeMessageBoxes::show(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons)
{
    m_shown.append({text, caption, icon, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return SafeAnswer(buttons);
}

} // namespace tapemill::test
