#pragma once

#include "MessageBoxes.h"

#include <iosfwd>

namespace tapemill {

// Message boxes on a console that nobody answers: the caption and text go to
// the stream (standard error in the program), and the answer is the safe
// choice of the box: OK, Cancel of OK and Cancel, No of Yes and No.
class ConsoleMessageBoxes : public MessageBoxes {
public:
    explicit ConsoleMessageBoxes(std::ostream& out);

    MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) override;

private:
    std::ostream& m_out;
};

} // namespace tapemill
