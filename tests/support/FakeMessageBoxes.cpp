#include "FakeMessageBoxes.h"

namespace tapemill::test {

MessageAnswer FakeMessageBoxes::show(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons)
{
    m_shown.append({text, caption, icon, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (buttons) {
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

} // namespace tapemill::test
