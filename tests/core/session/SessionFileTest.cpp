/*
 * Checks the session-file helpers: reading and writing whole session text, patching the input and
 * output attributes in place, searching for an attribute value and spotting MP3 audio. A session
 * file is a two-byte header followed by two bytes per code unit, low byte first. Writing puts FF
 * FE first, and reading skips whatever two bytes stand there. Failures to read or rewrite are
 * thrown as Error, and a failed patch leaves the file's bytes unchanged.
 */
#include "Error.h"
#include "FakePlatform.h"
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
    // The size is two header bytes plus two bytes per UTF-16 code unit, and each Japanese
    // character here takes one unit, so the size follows text.size().
    EXPECT_EQ(bytes.size(), 2 + 2 * text.size());
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(ReadSessionText(fake.files, path), text);
}

TEST_F(SessionFileTest, FirstTwoBytesAreSkippedWhateverTheyHold)
{
    fake.writeFile(path, QByteArray("ab") + QByteArray("I\0n\0", 4) + "x"); // a lone last byte is no code unit
    EXPECT_EQ(ReadSessionText(fake.files, path), QStringLiteral("In"));
    // The names match nothing in the text, yet the rewrite still replaces the header with FF FE
    // and drops the lone last byte.
    PatchSessionFile(fake.files, path, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(fake.readFile(path), QByteArray("\xFF\xFEI\0n\0", 6));
}

TEST_F(SessionFileTest, FailuresAreRaised)
{
    EXPECT_THROW(ReadSessionText(fake.files, path), Error); // missing
    // Empty files, single bytes and a bare header all throw, so there must be at least one code
    // unit after the header.
    for (const QByteArray& shortFile : {QByteArray(), QByteArray("\xFF"), QByteArray("\xFF\xFE")}) {
        fake.writeFile(path, shortFile);
        EXPECT_THROW(ReadSessionText(fake.files, path), Error) << shortFile.size() << " bytes";
    }
    fake.writeFile(path, QByteArray("\xFF\xFEx\0", 4));
    // A read-only file makes the patch throw before any byte changes.
    QFile::setPermissions(fake.native(path), QFileDevice::ReadOwner);
    EXPECT_THROW(PatchSessionFile(fake.files, path, QStringLiteral("a"), QStringLiteral("b")), Error);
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
    // Each case looks for the text name=" and takes what runs up to the next quote, so a name that
    // ends another attribute's name also matches, and blanks around = make the search miss.
    for (const Case& c : cases)
        EXPECT_EQ(GetAttributeValue(QString::fromLatin1(c.text), QString::fromLatin1(c.name)), QString::fromLatin1(c.value))
            << c.text;
}

TEST_F(SessionFileTest, PatchSetsTheAttributesAnXmlReaderSees)
{
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"both on their elements, the rest kept as it was",
         "<?xml version=\"1.0\"?>\r\n<s>\r\n  <a InputSource=\"old.mpg\"/>\r\n  <b x='1' LocalFileName='old.wmv'/>\r\n</s>",
         "<?xml version=\"1.0\"?>\r\n<s>\r\n  <a InputSource=\"IN\"/>\r\n  <b x='1' LocalFileName='OUT'/>\r\n</s>"},
        {"decoys in a comment, a CDATA section and another value stay",
         "<!-- <a InputSource=\"x\" LocalFileName=\"y\"> --><![CDATA[ LocalFileName=\"c\" ]]>"
         "<a note='InputSource=\"z\"' InputSource = \"r\" LocalFileName=\"\"/>",
         "<!-- <a InputSource=\"x\" LocalFileName=\"y\"> --><![CDATA[ LocalFileName=\"c\" ]]>"
         "<a note='InputSource=\"z\"' InputSource = \"IN\" LocalFileName=\"OUT\"/>"},
        {"names that only end alike are other attributes",
         "<a MyInputSource=\"k\" InputSource=\"i\" LocalFileNames=\"k\" LocalFileName=\"o\"/>",
         "<a MyInputSource=\"k\" InputSource=\"IN\" LocalFileNames=\"k\" LocalFileName=\"OUT\"/>"},
    };
    // Each case rewrites the file, patches it and reads it back. Only the values of the real
    // InputSource and LocalFileName attributes change, each keeping its own quote style, while
    // blanks around =, comments, CDATA and look-alike text stay as they were.
    for (const auto& c : cases) {
        WriteSessionText(fake.files, path, QString::fromLatin1(c.before));
        PatchSessionFile(fake.files, path, QStringLiteral("IN"), QStringLiteral("OUT"));
        EXPECT_EQ(ReadSessionText(fake.files, path), QString::fromLatin1(c.after)) << c.name;
    }
}

TEST_F(SessionFileTest, PatchedValuesAreEscaped)
{
    // Value text is taken literally, so & becomes &amp; even where it already starts &lt;. The
    // attribute's own quote is escaped, and tab, CR and LF become numeric references so that an
    // XML reader's attribute normalisation cannot turn them into spaces.
    WriteSessionText(fake.files, path, QStringLiteral("<a InputSource=\"i\" LocalFileName='o'/>"));
    PatchSessionFile(fake.files, path, QStringLiteral("D:\\R&D\\a&lt;b\"c.mpg"),
                     QStringLiteral("D:\\it's<\t\r\n.wmv"));
    EXPECT_EQ(ReadSessionText(fake.files, path),
              QStringLiteral("<a InputSource=\"D:\\R&amp;D\\a&amp;lt;b&quot;c.mpg\" "
                             "LocalFileName='D:\\it&apos;s&lt;&#9;&#13;&#10;.wmv'/>"));
}

TEST(UsesMp3Audio, TagComparedWithoutCase)
{
    // The attribute name matches in any case, and only the value 85 counts as MP3 audio; a second
    // blank before the name makes the search miss.
    EXPECT_TRUE(UsesMp3Audio(QStringLiteral("<WaveFormatEx WFORMATTAG=\"85\" />")));
    EXPECT_FALSE(UsesMp3Audio(QStringLiteral("<waveformatex wFormatTag=\"353\" />")));
    EXPECT_FALSE(UsesMp3Audio(QStringLiteral("<waveformatex  wFormatTag=\"85\" />")));
}
