/*
 * Checks that printableLine keeps a log line readable but escapes what could break it or hide part
 * of it. Control characters, DEL, C1 codes, the line separator and the right-to-left override
 * become <U+XXXX> with four hex digits. The escaped bytes of a file name, which are characters at
 * kEscapeBase plus a byte, become <0xXX>. Letters of any script, backslashes, colons and question
 * marks stay as they are.
 */
#include "FileSystemName.h"
#include "PrintableLine.h"

#include <gtest/gtest.h>

namespace tapemill {
namespace {

TEST(PrintableLineTest, OnlyWhatBreaksOrHidesTheLineIsEscaped)
{
    const struct {
        const char* name;
        QString line;
        QString printable;
    } cases[] = {
        {"plain names stay", QStringLiteral("Converted C:\\Rec\\News: Late?.mpg"),
         QStringLiteral("Converted C:\\Rec\\News: Late?.mpg")},
        {"letters of any script stay", QStringLiteral("ニュース é.mpg"), QStringLiteral("ニュース é.mpg")},
        {"a line feed cannot start a line", QStringLiteral("a.mpg\n2026-01-01 00:00:00 Deleted"),
         QStringLiteral("a.mpg<U+000A>2026-01-01 00:00:00 Deleted")},
        {"carriage return, tab, escape", QStringLiteral("\r\t\x1b[2J"), QStringLiteral("<U+000D><U+0009><U+001B>[2J")},
        {"DEL and C1", QString(QChar(0x7f)) + QChar(0x85), QStringLiteral("<U+007F><U+0085>")},
        {"line separator", QString(QChar(0x2028)), QStringLiteral("<U+2028>")},
        {"bytes of a name that are no text", QStringLiteral("caf") + QChar(char16_t(kEscapeBase + 0xe9)) + QChar(char16_t(kEscapeBase + '\n')),
         QStringLiteral("caf<0xE9><0x0A>")},
        {"right-to-left override", QStringLiteral("a") + QChar(0x202e) + QStringLiteral("gpm.exe"),
         QStringLiteral("a<U+202E>gpm.exe")},
    };
    // A failing case is reported by its name.
    for (const auto& c : cases)
        EXPECT_EQ(printableLine(c.line), c.printable) << c.name;
}

} // namespace
} // namespace tapemill
