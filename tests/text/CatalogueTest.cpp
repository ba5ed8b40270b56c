/*
 * Tests the message catalogue and placeholder replacement. GetRcStringFor looks up a text in a
 * given edition's table. GetRcString uses the edition the program was built for.
 * ReplacePlaceholders puts values into %1, %2 and so on.
 */
#include "Catalogue.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(Catalogue, UnknownAndEmptyIds)
{
    // The same ids must be unknown in both editions, and unknown ids give an empty string rather
    // than an error.
    for (int edition : {kEditionJapanese, kEditionEnglish}) {
        for (int id : {21, 99, 2006, -1, 11})
            EXPECT_EQ(GetRcStringFor(edition, MessageId(id)), QString()) << edition << " " << id;
        // Ids 3 and 6 hold the same text in both tables.
        EXPECT_EQ(GetRcStringFor(edition, MessageId(3)), QStringLiteral("..."));
        EXPECT_EQ(GetRcStringFor(edition, MessageId(6)), QStringLiteral("..."));
    }
    // Asking for an edition that has no table gives an empty string even for id 0, which has text
    // in both editions.
    EXPECT_EQ(GetRcStringFor(2, MessageId(0)), QString());
}

TEST(Catalogue, TextsOfBothEditions)
{
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, MessageId(0)), QStringLiteral("Tapemill 1.01"));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, MessageId(0)), QStringLiteral("Tapemill 1.00c"));
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, MessageId(2005)), QStringLiteral("Other"));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, MessageId(2005)), QStringLiteral("その他"));
    // extensionMessage(n) maps indexes 0 to 4 onto the extension texts in this order.
    const char* extensions[] = {"mpg", "mpeg", "avi", "asf", "wmv"};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(GetRcStringFor(kEditionEnglish, extensionMessage(n)), QString::fromLatin1(extensions[n]));
    // Blanks as the user sees them, doubled and trailing ones included.
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, MessageId(20)),
              QStringLiteral("Video: %1 bps Audio %2 bps  Estimated size (per hour) approx. %3 MB"));
    // The trailing blank is part of the expected text, so trimming the catalogue would fail this
    // check.
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, MessageId(1005)), QStringLiteral("Do not specify 'WMV' as a file extension. "));
    EXPECT_EQ(GetRcStringFor(kEditionJapanese, MessageId(17)), QStringLiteral(" 次回起動時から有効"));
    EXPECT_TRUE(GetRcStringFor(kEditionJapanese, MessageId(1101)).contains(QStringLiteral("\"MPEGLayer-3\"")));
    // Line breaks are CRLF and the spelling is kept exactly, because the comparison is character
    // for character.
    EXPECT_EQ(GetRcStringFor(kEditionEnglish, MessageId(312)),
              QStringLiteral("If you want waiting time to be 0 minutes.\r\nClick 'Run Now' insted of specifying start time."));
    EXPECT_FALSE(GetRcStringFor(kEditionEnglish, MessageId::SettingsNotSaved).isEmpty());
    EXPECT_FALSE(GetRcStringFor(kEditionJapanese, MessageId::SettingsNotSaved).isEmpty());
}

TEST(Catalogue, BuiltEditionChoosesTheTable)
{
    // Title and id 0 must name the same entry, whichever edition is built.
    EXPECT_EQ(GetRcString(MessageId::Title), GetRcStringFor(GetTargetPlatform(), MessageId(0)));
}

TEST(Placeholders, ReplacedInOrderEveryOccurrence)
{
    const QString text = ReplacePlaceholders(GetRcStringFor(kEditionEnglish, MessageId(204)),
                                             {QStringLiteral("D:\\Rec\\b.mpg"), QStringLiteral("D:\\Rec\\a.mpg")});
    // Message 204 has three CRLF-separated lines. %1 appears twice and %2 once, and each
    // occurrence takes its value.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Detecting D:\\Rec\\b.mpg is being recorded."));
    EXPECT_EQ(lines[1], QStringLiteral("Conversion of D:\\Rec\\a.mpg is canceled."));
    EXPECT_EQ(lines[2], QStringLiteral("Restart conversion after recording of D:\\Rec\\b.mpg is finished."));
    // In 206 the percent sign after %1 stays.
    EXPECT_EQ(ReplacePlaceholders(GetRcStringFor(kEditionEnglish, MessageId(206)), {QStringLiteral("43"), QStringLiteral("E:\\a.wmv")}),
              QStringLiteral("Tranferring 43% -> E:\\a.wmv"));
    // Only %1 to %3 are replaced here, so %4 stays as written even though a fourth value is given.
    EXPECT_EQ(ReplacePlaceholders(QStringLiteral("%1 %2 %3 %4"), {"a", "b", "c", "d"}), QStringLiteral("a b c %4"));
}

TEST(Placeholders, ValuesAreInsertedAsTheyAre)
{
    // A recorded file named with "%2" must not take in the second value.
    const QString text = ReplacePlaceholders(GetRcStringFor(kEditionEnglish, MessageId(204)),
                                             {QStringLiteral("D:\\Rec\\50%2 off.mpg"), QStringLiteral("D:\\Rec\\a.mpg")});
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).first(), QStringLiteral("Detecting D:\\Rec\\50%2 off.mpg is being recorded."));
    // Each value is inserted once and is not scanned again. The "%2%3" put in for %1 stays
    // literal, and so does "%%1" put in for %3.
    EXPECT_EQ(ReplacePlaceholders(QStringLiteral("%1|%2|%3"), {"%2%3", "%1", "%%1"}), QStringLiteral("%2%3|%1|%%1"));
}
