// Damaged and spliced broadcasts, made by editing the bytes of small clean
// recordings the ways reception and recorders damage them, are converted
// whole: as long as the recording, the sound in step, and the encoder's
// tally telling what it read and wrote.
#include "EncoderTestbed.h"
#include "Error.h"
#include "FfmpegMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <mutex>
#include <random>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

constexpr int kSeconds = 5;
constexpr int kTsPacket = 188;
constexpr std::int64_t kPtsPerSecond = 90000;

enum class Source {
    // 576i-sized MPEG-2 with MP2 sound in a program stream, as SD recorders write.
    SdProgramStream,
    // MPEG-2 with AC-3 sound in a transport stream, as HD broadcasts.
    Mpeg2Transport,
    // H.264 with AAC sound in a transport stream, a key picture with its
    // parameter sets each second.
    H264Transport,
};

QStringList sourceArguments(Source source, const QString& picture)
{
    const QStringList input{"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kSeconds)};
    switch (source) {
    case Source::SdProgramStream:
        return input + QStringList{"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2", "-b:a", "192k", "-f", "vob"};
    case Source::Mpeg2Transport:
        return input + QStringList{"-c:v", "mpeg2video", "-b:v", "6M", "-c:a", "ac3", "-b:a", "448k", "-f", "mpegts"};
    case Source::H264Transport:
        return input
            + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-g", "25", "-c:a", "aac", "-b:a",
                          "128k", "-f", "mpegts"};
    }
    return input;
}

// The clean recording, made once per test program; picture names the
// ffmpeg source of its pictures.
QByteArray recording(Source source, const QString& picture = QStringLiteral("testsrc2=size=640x360:rate=25"))
{
    static QTemporaryDir folder;
    static QMap<QString, QByteArray> made;
    const QString key = QStringLiteral("%1 %2").arg(static_cast<int>(source)).arg(picture);
    if (!made.contains(key)) {
        const QString path = folder.filePath(QStringLiteral("clip%1").arg(made.size()));
        runFfmpeg(QStringList{"-y"}
                  + sourceArguments(source, picture + QStringLiteral(":duration=%1").arg(kSeconds))
                  + QStringList{path});
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read a made clip");
        made.insert(key, file.readAll());
    }
    return made.value(key);
}

// A stretch of the file: from the fraction at, seconds of the recording at
// its average byte rate.
std::pair<qsizetype, qsizetype> stretchOf(const QByteArray& data, double at, double seconds)
{
    const auto from = static_cast<qsizetype>(static_cast<double>(data.size()) * at);
    const auto length = static_cast<qsizetype>(static_cast<double>(data.size()) * seconds / kSeconds);
    return {from, length};
}

QByteArray zeroed(QByteArray data, double at, double seconds)
{
    const auto [from, length] = stretchOf(data, at, seconds);
    data.replace(from, length, QByteArray(length, '\0'));
    return data;
}

QByteArray removed(QByteArray data, double at, double seconds)
{
    const auto [from, length] = stretchOf(data, at, seconds);
    return data.remove(from, length);
}

QByteArray withoutEveryNthPacket(const QByteArray& data, int n)
{
    QByteArray kept;
    for (qsizetype packet = 0; packet * kTsPacket < data.size(); ++packet) {
        if (packet % n != n - 1)
            kept += data.mid(packet * kTsPacket, kTsPacket);
    }
    return kept;
}

// Each bit flipped with the probability rate, the same ones every run.
QByteArray withBitErrors(QByteArray data, double rate)
{
    std::mt19937_64 random(20240601);
    std::geometric_distribution<std::int64_t> gap(rate);
    const std::int64_t bits = std::int64_t{data.size()} * 8;
    for (std::int64_t bit = gap(random); bit < bits; bit += 1 + gap(random)) {
        char& byte = data[static_cast<qsizetype>(bit / 8)];
        byte = static_cast<char>(byte ^ (1 << (bit % 8)));
    }
    return data;
}

// The first byte of the sync word of the first AC-3 frame that begins a
// packet of private stream 1 past the fraction at.
QByteArray ac3SyncChanged(QByteArray data, double at)
{
    for (qsizetype packet = static_cast<qsizetype>(static_cast<double>(data.size()) * at) / kTsPacket * kTsPacket;
         packet + kTsPacket <= data.size(); packet += kTsPacket) {
        const bool unitStart = (data[packet + 1] & 0x40) != 0;
        const qsizetype payload = packet + 4 + ((data[packet + 3] & 0x20) ? 1 + static_cast<quint8>(data[packet + 4]) : 0);
        if (!unitStart || data.mid(payload, 4) != QByteArray::fromHex("000001bd"))
            continue;
        const qsizetype sync = data.indexOf(QByteArray::fromHex("0b77"), payload + 9 + static_cast<quint8>(data[payload + 8]));
        if (sync >= 0 && sync < packet + kTsPacket) {
            data[sync] = 0x0a;
            return data;
        }
    }
    throw std::runtime_error("no AC-3 frame found");
}

// The presentation timestamp of the first video PES packet of a program
// stream moved by seconds (wrapping round the 33 bits, as the clock does).
QByteArray firstPictureTimeMoved(QByteArray data, int seconds)
{
    const qsizetype pes = data.indexOf(QByteArray::fromHex("000001e0"));
    if (pes < 0 || (static_cast<quint8>(data[pes + 7]) & 0x80) == 0)
        throw std::runtime_error("no video timestamp found");
    const auto byte = [&](int i) { return std::int64_t{static_cast<quint8>(data[pes + 9 + i])}; };
    std::int64_t pts = ((byte(0) >> 1) & 7) << 30 | byte(1) << 22 | (byte(2) >> 1) << 15 | byte(3) << 7 | byte(4) >> 1;
    pts = (pts + seconds * kPtsPerSecond) & ((std::int64_t{1} << 33) - 1);
    data[pes + 9] = static_cast<char>((byte(0) & 0xf0) | ((pts >> 29) & 0x0e) | 1);
    data[pes + 10] = static_cast<char>(pts >> 22);
    data[pes + 11] = static_cast<char>(((pts >> 14) & 0xfe) | 1);
    data[pes + 12] = static_cast<char>(pts >> 7);
    data[pes + 13] = static_cast<char>(((pts << 1) & 0xfe) | 1);
    return data;
}

struct Damage {
    const char* name;
    Source source;
    std::function<QByteArray(const QByteArray& clean)> damage;
    // The decoders must have refused something.
    bool refusals;
};

class DamageTest : public ::testing::Test {
protected:
    // Converts the recording; gives the output and the encoder's tally.
    std::pair<ProbedFile, EncoderTally> converted(const QByteArray& input)
    {
        bed.fake.writeFile(kInput, input);
        QFile::remove(bed.fake.native(kOutput));
        const std::unique_ptr<Encoder> encoder = bed.createEncoder();
        SessionSettings settings;
        settings.formatTag = 353;
        encoder->Load(bed.writeSession(settings));
        encoder->Start();
        EncoderTestbed::waitUntilStopped(*encoder);
        return {probeMedia(bed.fake.native(kOutput)), encoder->Tally()};
    }

    static const ProbedStream& videoOf(const ProbedFile& file)
    {
        return file.streams.at(0).width > 0 ? file.streams.at(0) : file.streams.at(1);
    }

    static const ProbedStream& soundOf(const ProbedFile& file)
    {
        return file.streams.at(0).width > 0 ? file.streams.at(1) : file.streams.at(0);
    }

    // What the tally says agrees with itself and with the output.
    static void expectConsistent(const EncoderTally& tally, const ProbedFile& output)
    {
        constexpr double kOutputRate = 30000.0 / 1001;
        EXPECT_TRUE(tally.readToEnd);
        EXPECT_NEAR(tally.writtenSeconds, videoOf(output).seconds, 0.05);
        EXPECT_NEAR(static_cast<double>(tally.picturesWritten), tally.writtenSeconds * kOutputRate, 1);
        EXPECT_NEAR(tally.decodedSeconds, tally.writtenSeconds, 0.05);
        EXPECT_GT(tally.picturesDecoded, 0);
        EXPECT_NEAR(tally.soundWrittenSeconds, soundOf(output).seconds, 0.1);
        EXPECT_LE(tally.soundDecodedSeconds, tally.soundWrittenSeconds + 0.1);
    }

    EncoderTestbed bed;
};

class DamageCaseTest : public DamageTest, public ::testing::WithParamInterface<Damage> {
};

// As long as the clean recording, the sound in step, the damage told.
TEST_P(DamageCaseTest, ConvertsAsLongAsTheCleanRecording)
{
    const Damage& d = GetParam();
    const QByteArray clean = recording(d.source);
    const auto [reference, cleanTally] = converted(clean);
    const auto [output, tally] = converted(d.damage(clean));

    const double cleanSeconds = videoOf(reference).seconds;
    EXPECT_NEAR(videoOf(output).seconds, cleanSeconds, 0.05 * cleanSeconds);
    EXPECT_NEAR(soundOf(output).seconds, videoOf(output).seconds, 0.2);
    expectConsistent(tally, output);
    EXPECT_FALSE(tally.damage.isEmpty());
    if (d.refusals) {
        EXPECT_GT(tally.packetsSkipped, 0);
    }
    EXPECT_TRUE(cleanTally.damage.isEmpty()) << cleanTally.damage.toStdString();
    EXPECT_EQ(cleanTally.packetsSkipped, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamageCaseTest,
    ::testing::Values(
        Damage{"ZeroedDropOut", Source::Mpeg2Transport, [](const QByteArray& c) { return zeroed(c, 0.4, 0.5); },
               false},
        Damage{"RemovedDropOut", Source::Mpeg2Transport, [](const QByteArray& c) { return removed(c, 0.4, 0.5); },
               false},
        Damage{"DroppedTsPackets", Source::Mpeg2Transport,
               [](const QByteArray& c) { return withoutEveryNthPacket(c, 300); }, false},
        Damage{"BitErrorsInMpeg2Ts", Source::Mpeg2Transport,
               [](const QByteArray& c) { return withBitErrors(c, 1e-5); }, false},
        Damage{"BitErrorsInH264Ts", Source::H264Transport, [](const QByteArray& c) { return withBitErrors(c, 1e-5); },
               false},
        Damage{"OneAc3SyncByte", Source::Mpeg2Transport, [](const QByteArray& c) { return ac3SyncChanged(c, 0.5); },
               true}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Tens of thousands of complaints from a decoder are summed up in the tally,
// not written out one by one.
TEST_F(DamageTest, FfmpegsComplaintsAreCountedInsteadOfPrinted)
{
    std::mutex mutex;
    QByteArrayList printed;
    routeFfmpegMessages([&](const QByteArray& text) {
        const std::lock_guard lock(mutex);
        printed << text;
    });
    const EncoderTally tally = converted(withBitErrors(recording(Source::H264Transport), 1e-4)).second;
    routeFfmpegMessages({});
    EXPECT_TRUE(printed.isEmpty()) << printed.join().toStdString();
    EXPECT_TRUE(tally.damage.contains(QStringLiteral("FFmpeg said: h264: "))) << tally.damage.toStdString();
}

// A first timestamp 40 s off, either way, moves nothing: the output begins
// with the first picture and is as long as the recording.
TEST_F(DamageTest, ADamagedFirstTimestampDoesNotMoveTheOutput)
{
    const QByteArray clean = recording(Source::SdProgramStream);
    const double cleanSeconds = videoOf(converted(clean).first).seconds;
    for (const int seconds : {40, -40}) {
        SCOPED_TRACE(seconds);
        const auto [output, tally] = converted(firstPictureTimeMoved(clean, seconds));
        EXPECT_NEAR(videoOf(output).seconds, cleanSeconds, 0.2);
        EXPECT_NEAR(soundOf(output).seconds, videoOf(output).seconds, 0.2);
        expectConsistent(tally, output);
    }
}

// Two recordings joined with `cat`, the second's timestamps starting again:
// the output holds both, the first's dark pictures and then the second's
// bright ones, each as long as it was.
TEST_F(DamageTest, ASpliceOfTwoRecordingsIsConvertedWhole)
{
    const QByteArray dark = recording(Source::SdProgramStream, QStringLiteral("color=c=0x404040:size=720x576:rate=25"));
    const QByteArray bright =
        recording(Source::SdProgramStream, QStringLiteral("color=c=0xc0c0c0:size=720x576:rate=25"));
    const auto [output, tally] = converted(dark + bright);
    EXPECT_NEAR(videoOf(output).seconds, 2 * kSeconds, 0.2);
    EXPECT_NEAR(soundOf(output).seconds, videoOf(output).seconds, 0.2);
    expectConsistent(tally, output);

    // Each output picture as one luma sample.
    const QString luma = bed.fake.native(QStringLiteral("C:\\Rec\\luma.y"));
    runFfmpeg({"-y", "-i", bed.fake.native(kOutput), "-fps_mode", "passthrough", "-vf", "scale=1:1:flags=area,format=gray",
               "-f", "rawvideo", luma});
    QFile file(luma);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pictures = file.readAll();
    qsizetype darkPictures = 0;
    qsizetype brightPictures = 0;
    bool brightSeen = false;
    bool darkAfterBright = false;
    for (const char sample : pictures) {
        const bool isBright = static_cast<quint8>(sample) > 128;
        darkAfterBright = darkAfterBright || (brightSeen && !isBright);
        brightSeen = brightSeen || isBright;
        (isBright ? brightPictures : darkPictures) += 1;
    }
    constexpr double kOutputRate = 30000.0 / 1001;
    EXPECT_NEAR(static_cast<double>(darkPictures), kSeconds * kOutputRate, 6);
    EXPECT_NEAR(static_cast<double>(brightPictures), kSeconds * kOutputRate, 6);
    EXPECT_FALSE(darkAfterBright);
}

} // namespace
