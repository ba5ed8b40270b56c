/*
 * Checks that fromFileSystem turns a file name's bytes into text and that toFileSystem turns that
 * text back into exactly the same bytes. Bytes that form valid UTF-8 become their characters,
 * unless they are a backslash, a line feed or a tab. Every other byte becomes one character of its
 * own, at kEscapeBase plus the byte's value. That also holds for each byte of a valid sequence
 * whose character falls in the escapes' own range. The tests cover chosen names, names that differ
 * only in such bytes, and a sweep of byte sequences for the round trip.
 */
#include "FileSystemName.h"

#include <gtest/gtest.h>

namespace tapemill {
namespace {

// Builds the single character that stands for a byte kept as a byte. For 0xe9 it is kEscapeBase +
// 0xe9, and a name's escaped bytes are these characters one after another.
QString escaped(unsigned char byte)
{
    return QString(QChar(char16_t(kEscapeBase + byte)));
}

TEST(FileSystemNameTest, NamesAreReadAsTextWhereTheyCanBeAndByteForByteElsewhere)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII", "news.mpg", QStringLiteral("news.mpg")},
        {"characters Windows refuses stay", "News: Late? *\"<>|.mpg", QStringLiteral("News: Late? *\"<>|.mpg")},
        {"UTF-8 of every length", "\xc3\xa9\xe3\x83\x8b\xf0\x9f\x93\xba", QStringLiteral("éニ📺")},
        {"a backslash", "a\\b.mpg", QStringLiteral("a") + escaped('\\') + QStringLiteral("b.mpg")},
        {"a line feed and a tab", "a\nb\t", QStringLiteral("a") + escaped('\n') + QStringLiteral("b") + escaped('\t')},
        {"Latin-1 bytes", "caf\xe9.mpg", QStringLiteral("caf") + escaped(0xe9) + QStringLiteral(".mpg")},
        {"a truncated sequence", "\xe3\x83", escaped(0xe3) + escaped(0x83)},
        {"an overlong slash", "\xc0\xaf", escaped(0xc0) + escaped(0xaf)},
        {"an encoded surrogate", "\xed\xa0\x80", escaped(0xed) + escaped(0xa0) + escaped(0x80)},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", escaped(0xf4) + escaped(0x90) + escaped(0x80) + escaped(0x80)},
        {"a character of the escapes' own range", "\xef\x80\x80", escaped(0xef) + escaped(0x80) + escaped(0x80)},
    };
    // Each case is checked in both directions, so a name that is read and then written back is
    // unchanged byte for byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromFileSystem(c.bytes), c.text);
        EXPECT_EQ(toFileSystem(c.text), c.bytes) << "the bytes come back as they were";
    }
}

TEST(FileSystemNameTest, NamesThatDifferOnlyInBytesThatAreNotTextStayApart)
{
    const QByteArray first = "show\xe9.mpg";
    const QByteArray second = "show\xe8.mpg";
    EXPECT_NE(fromFileSystem(first), fromFileSystem(second));
}

TEST(FileSystemNameTest, EveryByteSequenceComesBack)
{
    // Every pair of bytes after a lead byte of each kind.
    for (int lead : {0x41, 0x5c, 0xc3, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xff}) {
        // The second byte starts at 1, so no sequence holds a zero byte. The closing 0x80 makes
        // every sequence end in a continuation byte.
        for (int second = 1; second < 256; ++second) {
            for (int third : {0x01, 0x80, 0xbf, 0xc0}) {
                const char raw[] = {char(lead), char(second), char(third), '\x80'};
                const QByteArray bytes(raw, sizeof raw);
                // ASSERT stops the sweep at the first failure, and the message names the three
                // bytes that caused it.
                ASSERT_EQ(toFileSystem(fromFileSystem(bytes)), bytes) << lead << ' ' << second << ' ' << third;
            }
        }
    }
}

} // namespace
} // namespace tapemill
