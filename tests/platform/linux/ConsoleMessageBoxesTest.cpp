/*
 * Checks that ConsoleMessageBoxes writes the caption and text to its stream with CRLF turned into
 * LF, and answers without asking: Ok, Cancel or No, whichever choice goes ahead with nothing.
 */
#include "ConsoleMessageBoxes.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace tapemill;

TEST(ConsoleMessageBoxes, PrintsTheBoxAndAnswersItsSafeChoice)
{
    const struct {
        MessageButtons buttons;
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageAnswer::Cancel},
        {MessageButtons::YesNo, MessageAnswer::No},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        ConsoleMessageBoxes boxes(out);
        EXPECT_EQ(boxes.show(QStringLiteral("First line\r\nSecond line"), QStringLiteral("Tapemill 1.01"),
                             MessageIcon::Critical, c.buttons),
                  c.answer);
        EXPECT_EQ(out.str(), "Tapemill 1.01: First line\nSecond line\n");
    }
}
