/*
 * Checks the pure helpers behind the expected-size and drive-list displays: bitrates pulled from
 * session text, megabytes per hour, six-character megabyte figures and the conversion from
 * clusters to megabytes.
 */
#include "settings/DriveList.h"
#include "settings/ExpectedSize.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(ExpectedSizeTest, BitratesAreTheFirstTwoAttributes)
{
    struct Case {
        const char* text;
        qint32 audio;
        qint32 video;
    } cases[] = {
        {"<a bitrate=\"64000\"/><v bitrate=\"300000\"/><x bitrate=\"1\"/>", 64000, 300000},
        {"<a bitrate=\"64000.5\"/><v bitrate=\"64001.5\"/>", 64000, 64002}, // halves to the even number
        {"<a bitrate=\"fast\"/><v bitrate=\"300000\"/>", 0, 300000},
        {"<a bitrate=\"99999999999\"/><v bitrate=\"300000\"/>", 0, 300000},
        {"<a Bitrate=\"64000\"/>", 0, 0},                 // the mark is case-sensitive
        {"<a bitrate=\"64000", 0, 0},                      // no closing quote
        {"<a bitrate=\"64000\"/><v bitrate=\"300000", 64000, 0},
    };
    // FindBitrates takes the first bitrate attribute as audio and the second as video, ignoring
    // later ones. A value that is not a number or does not fit qint32 gives 0 for that slot only.
    for (const Case& c : cases) {
        const SessionBitrates rates = FindBitrates(QString::fromLatin1(c.text));
        EXPECT_EQ(rates.audio, c.audio) << c.text;
        EXPECT_EQ(rates.video, c.video) << c.text;
    }
}

TEST(ExpectedSizeTest, MegabytesPerHour)
{
    // With nothing encoded, the figure is still 3 megabytes per hour.
    EXPECT_EQ(MegabytesPerHour(0, 0), 3);
    EXPECT_EQ(MegabytesPerHour(300000, 64000), 159);
    EXPECT_EQ(MegabytesPerHour(0, 64000), 31);
    // A sum beyond 32 bits is not a size.
    EXPECT_EQ(MegabytesPerHour(2147483647, 1), 0);
}

TEST(DriveListTest, FiguresArePaddedToSixCharacters)
{
    // Figures are right-aligned in six characters.
    EXPECT_EQ(FormatMegabytes(0), QStringLiteral("     0"));
    EXPECT_EQ(FormatMegabytes(123), QStringLiteral("   123"));
    EXPECT_EQ(FormatMegabytes(999999), QStringLiteral("999999"));
    // Seven digits are shown whole rather than cut.
    EXPECT_EQ(FormatMegabytes(1907729), QStringLiteral("1907729"));
}

TEST(DriveListTest, MegabytesAreWholeMebibytes)
{
    const DiskSpace space{8, 512, 0, 0}; // 4096-byte clusters
    // 256 clusters of 4096 bytes make 1,048,576 bytes, which is one mebibyte. 511 clusters make
    // 2,093,056 bytes, which is still 1 because the remainder is dropped.
    EXPECT_EQ(ClustersToMegabytes(256, space), 1);
    EXPECT_EQ(ClustersToMegabytes(511, space), 1);
    EXPECT_EQ(ClustersToMegabytes(0, space), 0);
    // Without space figures, the drive item shows zeros for both free and total.
    EXPECT_EQ(DriveItemText(u'E', std::nullopt), QStringLiteral("E:\\   (Free:      0 MB   / Total:      0 MB)"));
}
