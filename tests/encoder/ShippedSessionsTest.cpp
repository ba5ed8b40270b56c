/*
 * Reads the session files and registry store installed in the program folder. It checks them
 * against the attribute readers and against readEncodingProfile. Each row names a shipped file and
 * gives the audio tag, audio bit rate, picture size and frame rate its profile must yield. A
 * separate test checks the registry store's contents by plain byte search.
 */
#include "SessionReader.h"
#include "session/SessionFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// An unreadable file gives an empty array, which the size assertion in the test then reports as a
// failure.
QByteArray shippedFile(const char* name)
{
    QFile file(QStringLiteral(TAPEMILL_PROGRAM_FOLDER "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString textOf(const QByteArray& bytes)
{
    // Skips the first two bytes and reads the rest as 16-bit units. Integer division drops an odd
    // trailing byte, so 11 bytes give 4 characters.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

struct Shipped {
    const char* file;
    int formatTag;
    const char* audioBitRate; // as the first bitrate attribute holds it
    int width;
    int height;
    // The frame rate as a fraction: 30000/1001 for PPC2002.WME, 15/1 for the small file.
    int frameRateNum;
    int frameRateDen;
};

class ShippedSessionTest : public ::testing::TestWithParam<Shipped> {
};

TEST_P(ShippedSessionTest, ReadsAsTheProgramAndTheEncoderExpect)
{
    const Shipped& s = GetParam();
    const QByteArray bytes = shippedFile(s.file);
    // ASSERT rather than EXPECT, so left(2) and textOf never run on a file of two bytes or fewer.
    ASSERT_GT(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));

    const QString text = textOf(bytes);
    EXPECT_EQ(GetAttributeValue(text, QStringLiteral("bitrate")), QLatin1String(s.audioBitRate));
    EXPECT_FALSE(GetAttributeValue(text, QStringLiteral("InputSource")).isEmpty());
    EXPECT_FALSE(GetAttributeValue(text, QStringLiteral("LocalFileName")).isEmpty());
    EXPECT_EQ(UsesMp3Audio(text), s.formatTag == kWaveFormatMp3);

    const EncodingProfile profile = readEncodingProfile(bytes);
    EXPECT_EQ(profile.audio.formatTag, s.formatTag);
    // The first bitrate attribute in the text and the parsed profile must give the same audio bit
    // rate.
    EXPECT_EQ(QString::number(profile.audio.bitRate), QLatin1String(s.audioBitRate));
    EXPECT_EQ(profile.audio.channels, 2);
    EXPECT_EQ(profile.video.codec, VideoCodec::Wmv2);
    EXPECT_EQ(profile.video.width, s.width);
    EXPECT_EQ(profile.video.height, s.height);
    EXPECT_EQ(profile.video.frameRateNum, s.frameRateNum);
    EXPECT_EQ(profile.video.frameRateDen, s.frameRateDen);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedSessionTest,
                         ::testing::Values(Shipped{"PPC2002.WME", 85, "64000", 320, 240, 30000, 1001},
                                           Shipped{"PPC2002SMALL.WME", 353, "32000", 240, 176, 15, 1}));

TEST(ShippedRegistryTest, HoldsTheEncodersKeyWithoutTheCodecValue)
{
    const QByteArray store = shippedFile("Registry.ini");
    EXPECT_TRUE(store.contains("[Windows Media\\WMSDK\\AudioEncode]"));
    // A substring search: "85" anywhere in the file, in any section, fails the test.
    EXPECT_FALSE(store.contains("85"));
}

} // namespace
