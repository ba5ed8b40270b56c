/*
 * Tests the message catalogue and the placeholder filler. GetRcStringFor looks up a text by
 * edition and id, giving an empty string for unknown ids. GetRcString uses the built edition.
 * ReplacePlaceholders puts values in for %1 to %3 at every occurrence and inserts them verbatim.
 */
#include "base/Catalogue.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(Catalogue, UnknownAndEmptyIds)
{
    for (int edition : {kEditionJapanese, kEditionEnglish}) {
        // The listed ids, negative ones included, have no text in either edition.
        for (int id : {21, 99, 2006, -1, 11})
            EXPECT_EQ(GetRcStringFor(edition, id), QString()) << edition << " " << id;
        EXPECT_EQ(GetRcStringFor(edition, 3), QStringLiteral("..."));
        EXPECT_EQ(GetRcStringFor(edition, 6), QStringLiteral("..."));
    }
    EXPECT_EQ(GetRcStringFor(2, 0), QString());
}

TEST(Catalogue, TextsOfBothEditions)
{
    // The two editions keep separate tables, so the same id gives a different text in each.
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, 0), QStringLiteral("Tapemill 1.01"));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, 0), QStringLiteral("Tapemill 1.00c"));
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, 2005), QStringLiteral("Other"));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, 2005), QStringLiteral("その他"));
    const char* extensions[] = {"mpg", "mpeg", "avi", "asf", "wmv"};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(GetRcStringFor(kEditionEnglish, 2000 + n), QString::fromLatin1(extensions[n]));
    // Blanks as the user sees them, doubled and trailing ones included.
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, 20),
              QStringLiteral("Video: %1 bps Audio %2 bps  Estimated size (per hour) approx. %3 MB"));
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, 1005), QStringLiteral("Do not specify 'WMV' as a file extension. "));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, 17), QStringLiteral(" 次回起動時から有効"));
    EXPECT_TRUE(GetRcStringFor(kEditionJapanese, 1101).contains(QStringLiteral("\"MPEGLayer-3\"")));
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, 312),
              QStringLiteral("If you want waiting time to be 0 minutes.\r\nClick 'Run Now' insted of specifying start time."));
    EXPECT_FALSE(GetRcStringFor(kEditionEnglish, msg::kSettingsNotSaved).isEmpty());
    EXPECT_FALSE(GetRcStringFor(kEditionJapanese, msg::kSettingsNotSaved).isEmpty());
}

TEST(Catalogue, BuiltEditionChoosesTheTable)
{
    // GetRcString looks the id up in the table of the edition this build targets.
    EXPECT_EQ(GetRcString(0), GetRcStringFor(GetTargetPlatform(), 0));
}

TEST(Placeholders, ReplacedInOrderEveryOccurrence)
{
    const QString text = ReplacePlaceholders(GetRcStringFor(kEditionEnglish, 204),
                                             {QStringLiteral("D:\\Rec\\b.mpg"), QStringLiteral("D:\\Rec\\a.mpg")});
    // Message 204 has three CRLF-separated lines. The first and third use %1 and the second uses
    // %2, so the values land by number, not by order of appearance.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Detecting D:\\Rec\\b.mpg is being recorded."));
    EXPECT_EQ(lines[1], QStringLiteral("Conversion of D:\\Rec\\a.mpg is canceled."));
    EXPECT_EQ(lines[2], QStringLiteral("Restart conversion after recording of D:\\Rec\\b.mpg is finished."));
    // In 206 the percent sign after %1 stays.
    EXPECT_EQ(ReplacePlaceholders(GetRcStringFor(kEditionEnglish, 206), {QStringLiteral("43"), QStringLiteral("E:\\a.wmv")}),
              QStringLiteral("Tranferring 43% -> E:\\a.wmv"));
    // Only three placeholders are filled: with four values, %4 is left as written.
    EXPECT_EQ(ReplacePlaceholders(QStringLiteral("%1 %2 %3 %4"), {"a", "b", "c", "d"}), QStringLiteral("a b c %4"));
}

TEST(Placeholders, ValuesAreInsertedAsTheyAre)
{
    // A recorded file named with "%2" must not take in the second value.
    const QString text = ReplacePlaceholders(GetRcStringFor(kEditionEnglish, 204),
                                             {QStringLiteral("D:\\Rec\\50%2 off.mpg"), QStringLiteral("D:\\Rec\\a.mpg")});
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).first(), QStringLiteral("Detecting D:\\Rec\\50%2 off.mpg is being recorded."));
    // The result is not scanned again, so a value holding "%2" or "%%1" appears exactly as given.
    EXPECT_EQ(ReplacePlaceholders(QStringLiteral("%1|%2|%3"), {"%2%3", "%1", "%%1"}), QStringLiteral("%2%3|%1|%%1"));
}
