/*
 * Drives the encoder end to end on the fake platform. Each test places or generates an input at
 * kInput, loads a session, starts the encoder and polls ArchiveState until it stops, then inspects
 * the output with probeMedia or ffmpeg. ConversionTest varies the session's codecs, sizes and
 * rates and checks the streams read back. EncoderTest covers stopping, destruction, restarts,
 * refusals while busy, progress, and timelines with gaps, offsets, wraps and several sound
 * streams. UnusableInputTest checks that bad inputs fail with a message naming the input and leave
 * no file. Inputs made with runFfmpeg go through freshInput, so no earlier input or output
 * remains.
 */
#include "EncoderTestbed.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

// Shorter than the session's key-frame interval of 8, which is why each video stream is expected
// to hold exactly one key frame.
constexpr int kClipSeconds = 3;

// The session fields a case sets, followed by the codec names libavformat must report for the
// output.
struct Conversion {
    const char* name;
    ClipContent clip;
    QString fourcc;
    int formatTag;
    int width;
    int height;
    QString frameRate;
    int sampleRate;
    // What libavformat reads back.
    QString videoCodec;
    QString audioCodec; // empty: no audio stream
};

class ConversionTest : public ::testing::TestWithParam<Conversion> {
protected:
    // A fresh testbed per test, so no drive contents or registry values carry over between cases.
    EncoderTestbed bed;
};

TEST_P(ConversionTest, WritesTheSessionsStreams)
{
    const Conversion& c = GetParam();
    // Enabled in every case; only sessions that ask for MP3 audio depend on it.
    bed.enableMp3();
    bed.placeClip(c.clip, kClipSeconds, kInput);
    SessionSettings settings;
    settings.fourcc = c.fourcc;
    settings.formatTag = c.formatTag;
    settings.width = c.width;
    settings.height = c.height;
    settings.frameRate = c.frameRate;
    settings.sampleRate = c.sampleRate;

    const std::unique_ptr<Encoder> encoder = bed.createEncoder();
    encoder->Load(bed.writeSession(settings));
    encoder->Start();
    // Start returns while the encoding runs on, so the state read right away is running, not
    // stopped.
    EXPECT_EQ(encoder->ArchiveState(1), Encoder::kRunning);
    EncoderTestbed::waitUntilStopped(*encoder);

    ASSERT_GT(bed.sizeOf(kOutput), 0);
    // Once the encoding succeeds the hidden part file must be gone, leaving only the named output.
    EXPECT_FALSE(QFile::exists(bed.partFileOf(kOutput)));
    const ProbedFile probed = probeMedia(bed.fake.native(kOutput));
    EXPECT_EQ(probed.format, QStringLiteral("asf"));
    // A video-only input gives a video-only output, so the count depends on whether an audio codec
    // is expected.
    ASSERT_EQ(probed.streams.size(), c.audioCodec.isEmpty() ? 1U : 2U);
    for (const ProbedStream& stream : probed.streams) {
        EXPECT_NEAR(stream.seconds, kClipSeconds, 0.5) << stream.codec.toStdString();
        // Width tells the streams apart: only the video stream reports one above 0.
        if (stream.width > 0) {
            EXPECT_EQ(stream.codec, c.videoCodec);
            EXPECT_EQ(stream.width, c.width);
            EXPECT_EQ(stream.height, c.height);
            // One key frame per 8 seconds: the source's I-pictures force none.
            EXPECT_EQ(stream.keyFrames, 1);
        } else {
            EXPECT_EQ(stream.codec, c.audioCodec);
            EXPECT_EQ(stream.sampleRate, c.sampleRate);
            EXPECT_EQ(stream.channels, 2);
        }
    }
}

// Each case's name becomes the suffix of its test name. The WMV3 case asks for 30000/1001 as its
// frame rate and expects wmv2 back; the silent case uses VideoOnly content and expects one stream.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ConversionTest,
    ::testing::Values(
        Conversion{"Wmv2Mp3", ClipContent::VideoAndAudio, "WMV2", 85, 320, 240, "29.97", 44100, "wmv2", "mp3"},
        Conversion{"Wmv1Wma2", ClipContent::VideoAndAudio, "WMV1", 353, 240, 176, "15", 22050, "wmv1", "wmav2"},
        // Windows Media Video 9 cannot be encoded here: the nearest, WMV2.
        Conversion{"Wmv3AsWmv2", ClipContent::VideoAndAudio, "WMV3", 353, 320, 240, "30000/1001", 44100, "wmv2",
                   "wmav2"},
        Conversion{"SilentInput", ClipContent::VideoOnly, "WMV2", 353, 320, 240, "29.97", 44100, "wmv2", ""}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

class EncoderTest : public ::testing::Test {
protected:
    // Loads a session from the default path C:\Rec\session.wme, with default settings except for
    // format tag 353.
    std::unique_ptr<Encoder> loadedEncoder()
    {
        std::unique_ptr<Encoder> encoder = bed.createEncoder();
        SessionSettings settings;
        settings.formatTag = 353;
        encoder->Load(bed.writeSession(settings));
        return encoder;
    }

    // The input's path, with neither input nor output there yet.
    QString freshInput()
    {
        // Both files are removed so that a generated input is the only one there and any output
        // comes from this run.
        const QString input = bed.fake.native(kInput);
        QFile::remove(input);
        QFile::remove(bed.fake.native(kOutput));
        QDir().mkpath(QFileInfo(input).path());
        return input;
    }

    // The encoder is destroyed on return, after it has stopped, and only the probe of the output
    // is kept.
    ProbedFile convertedInput()
    {
        const std::unique_ptr<Encoder> encoder = loadedEncoder();
        encoder->Start();
        EncoderTestbed::waitUntilStopped(*encoder);
        return probeMedia(bed.fake.native(kOutput));
    }

    // Requires two streams, which callers assert first: whichever of the first two has a width
    // counts as video.
    static const ProbedStream& videoOf(const ProbedFile& file)
    {
        return file.streams[0].width > 0 ? file.streams[0] : file.streams[1];
    }

    static const ProbedStream& soundOf(const ProbedFile& file)
    {
        return file.streams[0].width > 0 ? file.streams[1] : file.streams[0];
    }

    // No output and no temporary file: nothing an interrupted encoding leaves.
    void expectNoOutput()
    {
        EXPECT_FALSE(bed.exists(kOutput));
        EXPECT_FALSE(QFile::exists(bed.partFileOf(kOutput)));
    }

    EncoderTestbed bed;
};

TEST_F(EncoderTest, StopEndsTheEncodingAndRemovesItsFile)
{
    // 30 seconds keeps the encoding running long enough for stop to interrupt it.
    bed.placeClip(ClipContent::VideoAndAudio, 30, kInput);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    // Waiting for bytes in the part file ensures stop cuts short an encoding that has really begun
    // writing.
    ASSERT_TRUE(EncoderTestbed::eventually([&] { return QFile(bed.partFileOf(kOutput)).size() > 0; }));
    encoder->stop();
    EncoderTestbed::waitUntilStopped(*encoder);
    expectNoOutput();
    encoder->Reset();
    EXPECT_EQ(encoder->ArchiveState(1), Encoder::kStopped);
    // Start throws after Reset because no session is loaded any more.
    EXPECT_THROW(encoder->Start(), Error); // Reset forgot the session
}

TEST_F(EncoderTest, NeverReplacesAFileItDidNotCreate)
{
    bed.placeClip(ClipContent::VideoAndAudio, kClipSeconds, kInput);
    // A file already under the output's name must survive the encoding, and the encoding must
    // report an Error instead.
    bed.fake.writeFile(kOutput, "someone else's");
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    EXPECT_THROW(EncoderTestbed::waitUntilStopped(*encoder), Error);
    EXPECT_EQ(bed.fake.readFile(kOutput), "someone else's");
    EXPECT_FALSE(QFile::exists(bed.partFileOf(kOutput)));
}

TEST_F(EncoderTest, AnInputThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    QDir().mkpath(QFileInfo(bed.fake.native(kInput)).path());
    // A named pipe would block a reader until something writes to it, so the encoder must reject
    // it as no regular file and fail without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bed.fake.native(kInput)).constData(), 0644), 0);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    EXPECT_THROW(EncoderTestbed::waitUntilStopped(*encoder), Error);
    expectNoOutput();
}

TEST_F(EncoderTest, DestroyingARunningEncoderStopsIt)
{
    bed.placeClip(ClipContent::VideoAndAudio, 30, kInput);
    std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    // expectNoOutput runs right after the reset, so destroying the encoder must stop it and remove
    // its files before the destructor returns.
    encoder.reset();
    expectNoOutput();
}

TEST_F(EncoderTest, AStoppedSessionStartsAgain)
{
    bed.placeClip(ClipContent::VideoAndAudio, kClipSeconds, kInput);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    // Stop comes immediately after Start; the second Start then has to run the whole clip from the
    // stopped state.
    encoder->stop();
    EncoderTestbed::waitUntilStopped(*encoder);
    encoder->Start();
    EncoderTestbed::waitUntilStopped(*encoder);
    EXPECT_GT(bed.sizeOf(kOutput), 0);
}

TEST_F(EncoderTest, ProgressRisesToTheInputsDuration)
{
    bed.placeClip(ClipContent::VideoAndAudio, kClipSeconds, kInput);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    // A loaded encoder that has not started reports position 0.
    EXPECT_EQ(encoder->Progress().positionSeconds, 0);
    encoder->Start();
    std::vector<double> positions;
    ASSERT_TRUE(EncoderTestbed::eventually([&] {
        // The position is sampled on every poll; together with the final value the samples must
        // never decrease.
        positions.push_back(encoder->Progress().positionSeconds);
        return encoder->ArchiveState(1) == Encoder::kStopped;
    }));
    const EncoderProgress done = encoder->Progress();
    positions.push_back(done.positionSeconds);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_NEAR(done.durationSeconds, kClipSeconds, 0.2);
    EXPECT_NEAR(done.positionSeconds, done.durationSeconds, 0.1);
    EXPECT_GT(done.framesPerSecond, 0);
    // Reset clears the progress as well as the session, so the duration reads 0 again.
    encoder->Reset();
    EXPECT_EQ(encoder->Progress().durationSeconds, 0);
}

// A recording cut short converts into a movie of what it holds.
TEST_F(EncoderTest, InputCutShortGivesAShorterMovie)
{
    // A separate testbed produces the 6-second clip, so bed only ever holds the cut copy.
    EncoderTestbed source;
    source.placeClip(ClipContent::VideoAndAudio, 2 * kClipSeconds, kInput);
    const QByteArray clip = source.fake.readFile(kInput);
    // Keeping the first half of the bytes leaves about 3 seconds of a 6-second clip, hence the
    // tolerance of 1 second around kClipSeconds.
    bed.fake.writeFile(kInput, clip.left(clip.size() / 2));
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    EncoderTestbed::waitUntilStopped(*encoder);
    const ProbedFile probed = probeMedia(bed.fake.native(kOutput));
    ASSERT_FALSE(probed.streams.empty());
    EXPECT_NEAR(probed.streams[0].seconds, kClipSeconds, 1.0);
}

// The sound follows its timestamps across gaps, as the pictures do: it ends
// where the recording's sound ends, not earlier by the gaps.
TEST_F(EncoderTest, SoundWithGapsInItsTimestampsStaysInStepWithThePictures)
{
    // GappedAudio drops the sound between 2.87 and 3 s of every 3 seconds, so a 12-second clip has
    // gaps totalling several tenths of a second, well beyond the 0.05 s tolerance had they been
    // closed up.
    bed.placeClip(ClipContent::GappedAudio, 12, kInput);
    const ProbedFile output = convertedInput();
    const ProbedFile source = probeMedia(bed.fake.native(kInput));
    ASSERT_EQ(source.streams.size(), 2u);
    ASSERT_EQ(output.streams.size(), 2u);
    const auto soundAfterPictures = [](const ProbedFile& file) {
        return soundOf(file).seconds - videoOf(file).seconds;
    };
    EXPECT_NEAR(soundAfterPictures(output), soundAfterPictures(source), 0.05);
}

// A 25 fps recording at 29.97: every picture goes to the output time nearest
// its own, counted from the first picture, wherever the sound starts; so
// the picture repeated now and then is the right one. Each source picture
// has a brightness of its own that tells which one an output picture shows.
TEST_F(EncoderTest, EachPictureFallsOnTheOutputTimeNearestItsOwn)
{
    // 100 pictures are 4 seconds at 25 fps. Levels run from 16 to 208 in steps of 8 and repeat
    // every 25 pictures; the tolerance of 3 is under half a step.
    constexpr int kPictures = 100;
    const auto levelOf = [](int picture) { return 16 + 8 * (picture % 25); };
    // The expected pictures do not depend on these offsets, because output times are counted from
    // the first picture.
    for (const char* picturesLater : {"0", "0.02", "0.3"}) {
        SCOPED_TRACE(std::string("pictures start ") + picturesLater + " s after the sound");
        // The geq filter sets each picture's luma from its frame number N, and trim stops after
        // kPictures; the sine tone lasts 4 seconds.
        runFfmpeg({"-y", "-itsoffset", picturesLater, "-f", "lavfi", "-i",
                   QStringLiteral("color=gray:size=320x240:rate=25,geq=lum='16+8*mod(N\\,25)':cb=128:cr=128,"
                                  "trim=end_frame=%1")
                       .arg(kPictures),
                   "-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:v", "mpeg2video", "-q:v", "2", "-c:a",
                   "mp2", "-f", "mpegts", freshInput()});
        convertedInput();
        const QString brightness = bed.fake.native(QStringLiteral("C:\\Rec\\brightness.y"));
        // Each output picture once, as 2x2 luma and one sample of each
        // chroma: its first byte is its brightness, in the range it was made in.
        constexpr int kBytesPerPicture = 6;
        // Passthrough keeps each output picture exactly once, neither dropped nor duplicated, and
        // area scaling averages the uniform picture, so the first byte gives its brightness.
        runFfmpeg({"-y", "-i", bed.fake.native(kOutput), "-fps_mode", "passthrough", "-vf", "scale=2:2:flags=area",
                   "-f", "rawvideo", "-pix_fmt", "yuv420p", brightness});
        QFile shown(brightness);
        ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
        const QByteArray pictures = shown.readAll();
        const int outputPictures = static_cast<int>(pictures.size() / kBytesPerPicture);
        // 4 seconds at 29.97 fps gives about 120 output pictures, so at least 100 are expected.
        ASSERT_GE(outputPictures, kPictures);
        int picture = 0;
        for (int slot = 0; slot < outputPictures; ++slot) {
            // The latest picture whose nearest output time has come.
            while (picture + 1 < kPictures && std::lround((picture + 1) * 30000.0 / 1001 / 25) <= slot)
                ++picture;
            // QByteArray holds char, which may be signed, and levels up to 208 would read as
            // negative without the cast.
            EXPECT_NEAR(static_cast<unsigned char>(pictures[slot * kBytesPerPicture]), levelOf(picture), 3)
                << "output picture " << slot;
        }
    }
}

// What broadcast recordings bring to their timelines: the 33-bit clock of a
// transport stream wrapping round, sound that begins after the pictures, a
// change of sample rate and channels mid-stream. The output's sound and
// pictures end together, where the recording ends.
TEST_F(EncoderTest, SoundAndPicturesEndTogetherOnBroadcastTimelines)
{
    const QStringList picture{"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=4"};
    const QStringList mpegTs{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"};
    const auto tone = [](const char* options) {
        return QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:%1").arg(options)};
    };
    // Each case builds its input at the path given, and every case spans 4 seconds of pictures.
    const struct {
        const char* name;
        std::function<void(const QString& input)> make;
    } cases[] = {
        {"clock wraps after 1.7 s",
         [&](const QString& input) {
             // The 33-bit clock counts at 90 kHz and wraps after about 95443.7 seconds, so an
             // offset of 95442 s puts the wrap 1.7 s into the recording.
             runFfmpeg(QStringList{"-y"} + picture + tone("duration=4") + mpegTs
                       + QStringList{"-output_ts_offset", "95442", input});
         }},
        {"sound begins 1 s after the pictures",
         [&](const QString& input) {
             // The sound starts at 1 s and lasts 3 s, so it ends at 4 s together with the
             // pictures.
             runFfmpeg(QStringList{"-y"} + picture + QStringList{"-itsoffset", "1"} + tone("duration=3") + mpegTs
                       + QStringList{input});
         }},
        {"48 kHz stereo, then 44.1 kHz mono",
         [&](const QString& input) {
             // Two 2-second segments with different sound formats; the second is offset by 2 s so
             // its timestamps follow on from the first.
             const QString first = input + QStringLiteral(".1.ts");
             const QString second = input + QStringLiteral(".2.ts");
             runFfmpeg(QStringList{"-y", "-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=2"}
                       + tone("duration=2:sample_rate=48000") + QStringList{"-ac", "2"} + mpegTs + QStringList{first});
             runFfmpeg(QStringList{"-y", "-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=2"}
                       + tone("duration=2:sample_rate=44100") + QStringList{"-ac", "1"} + mpegTs
                       + QStringList{"-output_ts_offset", "2", second});
             // The concat protocol joins the two files byte for byte, and the result is copied
             // into the input without re-encoding.
             runFfmpeg({"-y", "-i", "concat:" + first + "|" + second, "-c", "copy", "-f", "mpegts", input});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(freshInput());
        const ProbedFile output = convertedInput();
        ASSERT_EQ(output.streams.size(), 2u);
        // Every case expects 4 seconds of pictures, and sound ending within 0.1 s of them.
        EXPECT_NEAR(videoOf(output).seconds, 4, 0.1);
        EXPECT_NEAR(soundOf(output).seconds, videoOf(output).seconds, 0.1);
    }
}

// Of several sound streams the one marked as the default is taken, else the
// first; subtitles and other streams are passed over. The streams differ in
// length, so that the output's sound tells which one it was.
TEST_F(EncoderTest, TheDefaultSoundStreamIsTakenElseTheFirst)
{
    const struct {
        const char* name;
        const char* defaultStream; // -disposition of the second sound stream
        double seconds;
    } cases[] = {{"marked default", "default", 3}, {"none marked", "0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = freshInput();
        // The first sound stream's disposition is cleared in both cases, so only the second one
        // can be marked as the default.
        runFfmpeg({"-y",
                   "-f",
                   "lavfi",
                   "-i",
                   "testsrc2=size=320x240:rate=25:duration=3",
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=440:duration=1",
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=880:duration=3",
                   "-map",
                   "0:v",
                   "-map",
                   "1:a",
                   "-map",
                   "2:a",
                   "-c:v",
                   "mpeg4",
                   "-c:a",
                   "mp2",
                   "-disposition:a:0",
                   "0",
                   "-disposition:a:1",
                   c.defaultStream,
                   "-f",
                   "matroska",
                   input});
        const ProbedFile output = convertedInput();
        ASSERT_EQ(output.streams.size(), 2u);
        EXPECT_NEAR(soundOf(output).seconds, c.seconds, 0.2);
    }
}

TEST_F(EncoderTest, LoadAndStartAreRefusedWhileEncoding)
{
    // 30 seconds keeps the first encoding busy while the second Start and the Load are tried.
    bed.placeClip(ClipContent::VideoAndAudio, 30, kInput);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    EXPECT_THROW(encoder->Start(), Error);
    EXPECT_THROW(encoder->Load(QStringLiteral("C:\\Rec\\session.wme")), Error);
    // Stopped here so that the test does not leave the long encoding running.
    encoder->stop();
}

// Each byte is uniform over 0 to 255 from the global generator, so every run tests different
// content.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray headOfClip(qsizetype bytes)
{
    // A separate testbed makes the clip, so bed receives only the bytes that writeInput writes.
    EncoderTestbed source;
    source.placeClip(ClipContent::VideoAndAudio, kClipSeconds, kInput);
    return source.fake.readFile(kInput).left(bytes);
}

struct UnusableInput {
    const char* name;
    // Prepares bed's input before the session is loaded; it may leave no input at all.
    std::function<void(EncoderTestbed&)> place;
};

void writeInput(EncoderTestbed& bed, const QByteArray& bytes)
{
    bed.fake.writeFile(kInput, bytes);
}

class UnusableInputTest : public EncoderTest, public ::testing::WithParamInterface<UnusableInput> {
};

// However the input is unusable, the encoding fails with a reason and leaves
// nothing under the output's name.
TEST_P(UnusableInputTest, FailsWithoutOutput)
{
    // Runs before loadedEncoder, so the input is in place, or absent, when the session is loaded.
    GetParam().place(bed);
    const std::unique_ptr<Encoder> encoder = loadedEncoder();
    encoder->Start();
    // Stays empty if no Error is thrown, which then fails the check that follows.
    QString failure;
    try {
        EncoderTestbed::waitUntilStopped(*encoder);
    } catch (const Error& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The failure message must name the input by its Windows path.
    EXPECT_TRUE(failure.contains(kInput)) << failure.toStdString();
    EXPECT_THROW(encoder->ArchiveState(1), Error); // until Reset
    expectNoOutput();
    encoder->Reset();
    EXPECT_EQ(encoder->ArchiveState(1), Encoder::kStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnusableInputTest,
    ::testing::Values(
        UnusableInput{"Missing", [](EncoderTestbed&) {}},
        UnusableInput{"AudioOnly",
                      [](EncoderTestbed& bed) { bed.placeClip(ClipContent::AudioOnly, kClipSeconds, kInput); }},
        UnusableInput{"Empty", [](EncoderTestbed& bed) { writeInput(bed, {}); }},
        UnusableInput{"RandomBytes", [](EncoderTestbed& bed) { writeInput(bed, randomBytes(300000)); }},
        // cut inside the headers, before any picture
        UnusableInput{"Truncated", [](EncoderTestbed& bed) { writeInput(bed, headOfClip(100)); }}),
    [](const ::testing::TestParamInfo<UnusableInput>& info) { return std::string(info.param.name); });

} // namespace
