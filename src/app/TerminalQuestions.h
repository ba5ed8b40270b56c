#pragma once

#include "MessageBoxes.h"

#include <iosfwd>

namespace tapemill {

// Message boxes on a terminal that someone answers: the text is printed and
// a question is answered by typing y or n; at the end of the input it gets
// its safe answer. Without a terminal a question gets its safe answer and is
// not printed; only a message that asks nothing is.
class TerminalQuestions : public MessageBoxes {
public:
    TerminalQuestions(std::istream& in, std::ostream& out, bool interactive);

    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override;

private:
    std::istream& m_in;
    std::ostream& m_out;
    bool m_interactive;
};

} // namespace tapemill
