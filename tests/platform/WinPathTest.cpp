/*
 * Checks the winpath helpers and the WinPath value type against hand-written Windows paths: drive
 * letters and roots, trimming a trailing backslash, joining with the / operator, file and folder
 * names, the characters a Windows file name may not hold, and wildcard matching that ignores case.
 * Each test only calls functions and compares their results, so the tests share no state.
 */
#include "WinPath.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(WinPath, DriveLetterAndRoot)
{
    // A lower-case letter comes back upper-case, and the root is always the letter, a colon and
    // one backslash, whatever the path goes on with.
    EXPECT_EQ(winpath::driveLetter(QStringLiteral("d:\\Rec")), QChar(u'D'));
    EXPECT_EQ(winpath::driveRoot(QStringLiteral("D:\\Rec\\a.mpg")), QStringLiteral("D:\\"));
    // None of these has a letter followed by a colon: empty text, too short, a UNC share, a digit,
    // or no letter at all. Both functions then give a null or empty result.
    for (const char* notDrive : {"", "D", "\\\\server\\share", "1:\\x", ":\\"}) {
        EXPECT_TRUE(winpath::driveLetter(QString::fromLatin1(notDrive)).isNull()) << notDrive;
        EXPECT_TRUE(winpath::driveRoot(QString::fromLatin1(notDrive)).isEmpty()) << notDrive;
    }
    EXPECT_EQ(winpath::driveRootOf(u'e'), QStringLiteral("E:\\"));
    // driveRootOf takes a single character, and a digit, the colon or the zero character gives an
    // empty root.
    for (const char16_t notLetter : {u'1', u':', char16_t(0)})
        EXPECT_TRUE(winpath::driveRootOf(notLetter).isEmpty()) << int(notLetter);
}

TEST(WinPath, ValueType)
{
    const WinPath folder(QStringLiteral("d:\\Rec\\"));
    EXPECT_EQ(folder.withoutTrailingBackslash(), WinPath(QStringLiteral("d:\\Rec")));
    // Trimming a root's backslash leaves the bare letter and colon, so "D:\" becomes "D:".
    EXPECT_EQ(WinPath(QStringLiteral("D:\\")).withoutTrailingBackslash(), WinPath(QStringLiteral("D:")));
    const WinPath file = folder.withoutTrailingBackslash() / QStringLiteral("a.mpg");
    EXPECT_EQ(file.text(), QStringLiteral("d:\\Rec\\a.mpg"));
    // The / operator puts exactly one backslash between the parts, so joining from "d:\Rec\" and
    // from "d:\Rec" gives the same path.
    EXPECT_EQ(folder / QStringLiteral("a.mpg"), file) << "one backslash between, however the folder ends";
    EXPECT_EQ(file.fileName(), QStringLiteral("a.mpg"));
    EXPECT_EQ(file.driveLetter(), QChar(u'D'));
    EXPECT_EQ(file.driveRoot(), QStringLiteral("D:\\"));
    EXPECT_TRUE(WinPath().isEmpty());
}

TEST(WinPath, NameFolderAndJoin)
{
    EXPECT_EQ(winpath::fileName(QStringLiteral("D:\\Rec\\a.mpg")), QStringLiteral("a.mpg"));
    EXPECT_EQ(winpath::fileName(QStringLiteral("a.mpg")), QStringLiteral("a.mpg"));
    EXPECT_EQ(winpath::parentFolder(QStringLiteral("D:\\Rec\\a.mpg")), QStringLiteral("D:\\Rec"));
    // No second backslash is added after a drive root, but one is added after a plain folder.
    EXPECT_EQ(winpath::join(QStringLiteral("E:\\"), QStringLiteral("a.wmv")), QStringLiteral("E:\\a.wmv"));
    EXPECT_EQ(winpath::join(QStringLiteral("E:\\x"), QStringLiteral("a.wmv")), QStringLiteral("E:\\x\\a.wmv"));
}

TEST(WinPath, WindowsNames)
{
    EXPECT_TRUE(winpath::isWindowsName(QStringLiteral("news 1.mpg")));
    // Each reserved character is refused, and so is the empty name.
    for (const char* bad : {"a:b.mpg", "a*.mpg", "a?.mpg", "a\"b", "a<b", "a>b", "a|b", "a\\b", ""})
        EXPECT_FALSE(winpath::isWindowsName(QString::fromLatin1(bad))) << bad;
    // A control character such as a line feed is refused as well.
    EXPECT_FALSE(winpath::isWindowsName(QStringLiteral("a\nb.mpg")));
}

TEST(WinPath, WildcardIgnoresCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"news.mpg", "*.mpg", true},   {"NEWS.MPG", "*.mpg", true},  {"news.mpeg", "*.mpg", false},
        {"news.mpg.part", "*.mpg", false}, {"a.b.mpg", "*.mpg", true}, {"x.ts", "*.ts", true},
        {"a.mpg", "?.mpg", true},      {"ab.mpg", "?.mpg", false},   {"anything", "*", true},
        {".mpg", "*.mpg", true},
    };
    // The pattern must match the whole name. "news.mpg.part" fails because the pattern ends in
    // .mpg, ".mpg" passes because the star may match nothing, and "?" stands for exactly one
    // character, so "ab.mpg" fails.
    for (const Case& c : cases)
        EXPECT_EQ(winpath::matchesWildcard(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.matches)
            << c.name << " " << c.pattern;
}
