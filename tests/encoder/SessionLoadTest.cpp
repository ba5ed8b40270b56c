/*
 * Checks which session files a testbed encoder accepts. Each case may turn on the testbed's MP3
 * setting, then writes a file at kSession (or none), and expects Load either to return or to throw
 * Error. For every case, Load must also leave ArchiveState(1) answering kStopped. Most cases start
 * from a default SessionSettings and change one field. The two factory tests cover how a ProgID is
 * matched, and Start and ArchiveState called before any session is loaded.
 */
#include "EncoderTestbed.h"
#include "Error.h"
#include "session/SessionFile.h"

#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// Every case writes to and loads from this one path, so the Missing case, which writes nothing,
// leaves no file there. Each test gets a fresh testbed from its fixture.
const QString kSession = QStringLiteral("C:\\Rec\\session.wme");

struct LoadCase {
    const char* name;
    // When true, the test calls enableMp3 before the session is written. The two tag-85 cases
    // differ only in this flag, and they expect opposite results.
    bool mp3Enabled;
    // Writes the session file at kSession (or nothing).
    std::function<void(EncoderTestbed&)> write;
    // True means Load must not throw; false means it must throw Error.
    bool loads;
};

// Passes kSession so the file lands where the test loads from, unlike the one-argument
// writeSession, which picks its own path.
void writeSettings(EncoderTestbed& bed, const SessionSettings& settings)
{
    bed.writeSession(settings, kSession);
}

// A default SessionSettings with only the audio format tag replaced.
SessionSettings withTag(int formatTag)
{
    SessionSettings settings;
    settings.formatTag = formatTag;
    return settings;
}

// A default SessionSettings with only the video fourcc replaced. WMV3 is expected to load and H264
// to be refused.
SessionSettings withFourcc(const QString& fourcc)
{
    SessionSettings settings;
    settings.fourcc = fourcc;
    return settings;
}

class SessionLoadTest : public ::testing::TestWithParam<LoadCase> {
protected:
    EncoderTestbed bed;
};

TEST_P(SessionLoadTest, LoadsOnlyWhatTheEncoderCanUse)
{
    const LoadCase& c = GetParam();
    if (c.mp3Enabled)
        bed.enableMp3();
    c.write(bed);
    const std::unique_ptr<Encoder> encoder = bed.createEncoder();
    if (c.loads)
        EXPECT_NO_THROW(encoder->Load(kSession));
    else
        EXPECT_THROW(encoder->Load(kSession), Error);
    // Checked after both outcomes, so a refused session must still leave the encoder stopped and
    // answering ArchiveState.
    EXPECT_EQ(encoder->ArchiveState(1), Encoder::kStopped);
}

// Tag 353, as in the Wma2 case that loads, so only the input and output paths differ from a
// loadable session.
SessionSettings withPaths(const QString& input, const QString& output)
{
    SessionSettings settings = withTag(353);
    settings.inputSource = input;
    settings.localFileName = output;
    return settings;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionLoadTest,
    ::testing::Values(
        LoadCase{"Missing", true, [](EncoderTestbed&) {}, false},
        LoadCase{"Garbage", true,
                 [](EncoderTestbed& bed) { bed.fake.writeFile(kSession, QByteArray("\xFF\xFEgarbage!", 10)); }, false},
        LoadCase{"NotUtf16", true,
                 [](EncoderTestbed& bed) { bed.fake.writeFile(kSession, sessionText({}).toUtf8()); }, false},
        LoadCase{"NoOutput", true,
                 [](EncoderTestbed& bed) {
                     // Starts from the default session text with its LocalFileName attribute
                     // removed. It is written through WriteSessionText rather than as raw UTF-8
                     // bytes, as the NotUtf16 case does.
                     WriteSessionText(bed.fake.files, kSession,
                                      sessionText({}).remove(QStringLiteral("LocalFileName=\"C:\\Rec\\input_PPC.wmv\"")));
                 },
                 false},
        LoadCase{"Mp3WithRegistryValue", true, [](EncoderTestbed& bed) { writeSettings(bed, withTag(85)); }, true},
        LoadCase{"Mp3WithoutRegistryValue", false, [](EncoderTestbed& bed) { writeSettings(bed, withTag(85)); },
                 false},
        LoadCase{"Wma2WithoutRegistryValue", false, [](EncoderTestbed& bed) { writeSettings(bed, withTag(353)); },
                 true},
        LoadCase{"BareAmpersandInPath", false,
                 [](EncoderTestbed& bed) {
                     // Paths holding a bare & in both input and output are expected to load.
                     writeSettings(bed, withPaths(QStringLiteral("C:\\Rec\\Tom & Jerry.mpg"),
                                                  QStringLiteral("C:\\Rec\\Tom & Jerry.wmv")));
                 },
                 true},
        LoadCase{"OutputOnUnmappedDrive", false,
                 [](EncoderTestbed& bed) {
                     // The output sits on drive Q:, and Load is expected to refuse it rather than
                     // leaving the failure for Start.
                     writeSettings(bed, withPaths(QStringLiteral("C:\\Rec\\input.mpg"), QStringLiteral("Q:\\out.wmv")));
                 },
                 false},
        LoadCase{"UnknownAudioCodec", true, [](EncoderTestbed& bed) { writeSettings(bed, withTag(1)); }, false},
        LoadCase{"UnknownVideoCodec", true, [](EncoderTestbed& bed) { writeSettings(bed, withFourcc("H264")); },
                 false},
        LoadCase{"SampleRateTheCodecRefuses", true,
                 [](EncoderTestbed& bed) {
                     // Tag 85 with MP3 enabled, the combination that loads in
                     // Mp3WithRegistryValue, so only the 9000 Hz rate differs.
                     SessionSettings settings = withTag(85);
                     settings.sampleRate = 9000;
                     writeSettings(bed, settings);
                 },
                 false},
        LoadCase{"Wmv3", true, [](EncoderTestbed& bed) { writeSettings(bed, withFourcc("WMV3")); }, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(EncoderFactoryTest, CreatesTheEncoderForItsProgIdOnly)
{
    EncoderTestbed bed;
    // Matching ignores case, so both spellings create an object. A longer name sharing the prefix
    // and an empty string throw Error instead of returning null.
    EXPECT_NE(bed.factory.CreateObject(QStringLiteral("WMEncEng.WMEncoder")), nullptr);
    EXPECT_NE(bed.factory.CreateObject(QStringLiteral("wmenceng.wmencoder")), nullptr);
    EXPECT_THROW(bed.factory.CreateObject(QStringLiteral("WMEncEng.WMEncoderAgent")), Error);
    EXPECT_THROW(bed.factory.CreateObject(QString()), Error);
}

TEST(EncoderFactoryTest, StartWithoutSessionFails)
{
    EncoderTestbed bed;
    const std::unique_ptr<Encoder> encoder = bed.createEncoder();
    // Without a loaded session, both Start and ArchiveState throw Error.
    EXPECT_THROW(encoder->Start(), Error);
    EXPECT_THROW(encoder->ArchiveState(2), Error);
}

} // namespace
