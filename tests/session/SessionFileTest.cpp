/*
 * Tests for reading, writing and patching session files through the fake platform's file layer.
 * The tests show the stored form to be the two bytes FF FE followed by UTF-16 little-endian text,
 * and the reader skips the first two bytes whatever they hold. Read and patch failures are
 * expected to throw Error. Attribute values are found by plain text search, and the patch swaps
 * only whole attribute values, so each case pins one edge of that search.
 */
#include "FakePlatform.h"
#include "platform/Error.h"
#include "session/SessionFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

class SessionFileTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    const QString path = QStringLiteral("C:\\Tapemill\\s.wme");
};

TEST_F(SessionFileTest, WrittenTextReadsBack)
{
    const QString text = QStringLiteral("<WMEncoder InputSource=\"D:\\Rec\\予約.mpg\"/>");
    WriteSessionText(fake.files, path, text);
    const QByteArray bytes = fake.readFile(path);
    // Two marker bytes plus two bytes per UTF-16 code unit, so a text of N units takes 2 + 2N
    // bytes.
    EXPECT_EQ(bytes.size(), 2 + 2 * text.size());
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(ReadSessionText(fake.files, path), text);
}

TEST_F(SessionFileTest, FirstTwoBytesAreSkippedWhateverTheyHold)
{
    fake.writeFile(path, QByteArray("ab") + QByteArray("I\0n\0", 4) + "x"); // a lone last byte is no code unit
    EXPECT_EQ(ReadSessionText(fake.files, path), QStringLiteral("In"));
    PatchSessionFile(fake.files, path, QStringLiteral("x"), QStringLiteral("y"));
    // Even with nothing to replace, the patch rewrites the file: the marker becomes FF FE and the
    // dropped odd byte is gone.
    EXPECT_EQ(fake.readFile(path), QByteArray("\xFF\xFEI\0n\0", 6));
}

TEST_F(SessionFileTest, FailuresAreRaised)
{
    EXPECT_THROW(ReadSessionText(fake.files, path), Error); // missing
    // Files of zero, one or two bytes all throw; a bare FF FE with no text counts as a failure,
    // not as empty text.
    for (const QByteArray& shortFile : {QByteArray(), QByteArray("\xFF"), QByteArray("\xFF\xFE")}) {
        fake.writeFile(path, shortFile);
        EXPECT_THROW(ReadSessionText(fake.files, path), Error) << shortFile.size() << " bytes";
    }
    fake.writeFile(path, QByteArray("\xFF\xFEx\0", 4));
    QFile::setPermissions(fake.native(path), QFileDevice::ReadOwner);
    EXPECT_THROW(PatchSessionFile(fake.files, path, QStringLiteral("a"), QStringLiteral("b")), Error);
    // A failed patch must leave the old bytes in place.
    EXPECT_EQ(fake.readFile(path), QByteArray("\xFF\xFEx\0", 4)); // the read-only file is kept
}

TEST(GetAttributeValue, PlainCaseSensitiveSearch)
{
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"<a bitrate=\"64000\"/>", "bitrate", "64000"},
        {"<a bitrate=\"64000", "bitrate", ""},           // no closing quote
        {"<a Bitrate=\"64000\"/>", "bitrate", ""},       // case-sensitive
        {"<a x=\"\" bitrate=\"\"/>", "bitrate", ""},       // empty value
        {"<a videobitrate=\"1\" bitrate=\"2\"/>", "bitrate", "1"}, // a longer name matches too
        {"<a bitrate = \"5\"/>", "bitrate", ""},
        {"<a p=\"a&b\"/>", "p", "a&b"},                  // no character references decoded
    };
    // The search is case-sensitive, takes the first hit even inside a longer name, needs the quote
    // right after the equals sign, and returns the raw value.
    for (const Case& c : cases)
        EXPECT_EQ(GetAttributeValue(QString::fromLatin1(c.text), QString::fromLatin1(c.name)), QString::fromLatin1(c.value))
            << c.text;
}

TEST_F(SessionFileTest, PatchReplacesEveryWholeAttributeText)
{
    WriteSessionText(fake.files, path,
                     QStringLiteral("<s InputSource=\"old.mpg\" LocalFileName=\"old.wmv\"/>"
                                    "<t InputSource=\"old.mpg\"/><u InputSource=\"other.mpg\"/>"
                                    "<v InputSource=\"old.mpg2\"/>"));
    // Only values exactly equal to old.mpg change; other.mpg and old.mpg2 stay, and the
    // backslashes and ampersand are written as given.
    PatchSessionFile(fake.files, path, QStringLiteral("D:\\R&D\\new.mpg"), QStringLiteral("D:\\R&D\\new.wmv"));
    EXPECT_EQ(ReadSessionText(fake.files, path),
              QStringLiteral("<s InputSource=\"D:\\R&D\\new.mpg\" LocalFileName=\"D:\\R&D\\new.wmv\"/>"
                             "<t InputSource=\"D:\\R&D\\new.mpg\"/><u InputSource=\"other.mpg\"/>"
                             "<v InputSource=\"old.mpg2\"/>"));
}

TEST_F(SessionFileTest, EmptyOrMissingAttributesAreLeftAlone)
{
    WriteSessionText(fake.files, path, QStringLiteral("<s InputSource=\"\" LocalFileName=\"o.wmv\"/>"));
    PatchSessionFile(fake.files, path, QStringLiteral("in"), QStringLiteral("out"));
    // An empty InputSource is kept as it is, while the LocalFileName beside it is still replaced.
    EXPECT_EQ(ReadSessionText(fake.files, path), QStringLiteral("<s InputSource=\"\" LocalFileName=\"out\"/>"));
}

TEST(UsesMp3Audio, TagComparedWithoutCase)
{
    EXPECT_TRUE(UsesMp3Audio(QStringLiteral("<WaveFormatEx WFORMATTAG=\"85\" />")));
    EXPECT_FALSE(UsesMp3Audio(QStringLiteral("<waveformatex wFormatTag=\"353\" />")));
    // The case is ignored, but the spacing is not: two spaces before the attribute make the check
    // false.
    EXPECT_FALSE(UsesMp3Audio(QStringLiteral("<waveformatex  wFormatTag=\"85\" />")));
}
