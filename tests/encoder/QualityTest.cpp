#include "EncoderTestbed.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

constexpr int kClipSeconds = 3;
// Enough that the encoder's own loss does not hide how the pictures were
// made.
constexpr int kVideoBitRate = 3000000;

// How far below the ffmpeg command line at the same settings and the same
// actual bit rate the encoder may fall: what a viewer could not tell apart.
constexpr double kLumaMarginDb = 0.2;
constexpr double kChromaMarginDb = 0.5;
// How close the bytes of the two encodings must come, and in how many tries.
constexpr double kRateMatch = 0.03;
constexpr int kRateRounds = 4;

std::int64_t videoBytes(const QString& encoded)
{
    for (const ProbedStream& stream : probeMedia(encoded).streams) {
        if (stream.width > 0)
            return stream.bytes;
    }
    return 0;
}

struct QualityCase {
    const char* name;
    ClipContent clip;
    int width;
    int height;
    // What ffmpeg does to the pictures before scaling them.
    QStringList ffmpegFilter;
};

class QualityTest : public ::testing::TestWithParam<QualityCase> {
protected:
    // The pictures the encodings are measured against, at full size.
    QStringList reference() const
    {
        const QualityCase& c = GetParam();
        if (c.clip == ClipContent::Interlaced || c.clip == ClipContent::InterlacedPal)
            return interlacedClipSource(c.clip, kClipSeconds);
        return {"-i", bed.fake.native(kInput)};
    }

    Psnr measure(const QString& encoded) const
    {
        return measurePsnr(encoded, reference(), GetParam().width, GetParam().height);
    }

    EncoderTestbed bed;
};

// The encoder's pictures are as close to the source as those of ffmpeg at
// the session's settings; for interlaced sources, as close as ffmpeg's
// with its deinterlacer yadif.
TEST_P(QualityTest, KeepsUpWithTheFfmpegCommandLine)
{
    const QualityCase& c = GetParam();
    bed.placeClip(c.clip, kClipSeconds, kInput);
    SessionSettings settings;
    settings.formatTag = 353;
    settings.width = c.width;
    settings.height = c.height;
    settings.videoBitRate = kVideoBitRate;
    const std::unique_ptr<Encoder> encoder = bed.createEncoder();
    encoder->Load(bed.writeSession(settings));
    encoder->Start();
    EncoderTestbed::waitUntilStopped(*encoder);

    // ffmpeg's rate control lands elsewhere than ours on a short clip: its
    // target is corrected until both spend the same bytes on the pictures.
    const QString ffmpegOutput = bed.fake.native(QStringLiteral("C:\\Rec\\ffmpeg.wmv"));
    const std::int64_t ourBytes = videoBytes(bed.fake.native(kOutput));
    double ffmpegTarget = kVideoBitRate;
    std::int64_t theirBytes = 0;
    for (int round = 0; round < kRateRounds; ++round) {
        runFfmpeg(QStringList{"-y", "-i", bed.fake.native(kInput)} + c.ffmpegFilter
                  + QStringList{"-c:v", "wmv2", "-s", QStringLiteral("%1x%2").arg(c.width).arg(c.height), "-r",
                                "30000/1001", "-b:v", QString::number(qint64(ffmpegTarget)), "-g", "240", "-an", "-f",
                                "asf", ffmpegOutput});
        theirBytes = videoBytes(ffmpegOutput);
        if (std::abs(double(theirBytes) / double(ourBytes) - 1) <= kRateMatch)
            break;
        ffmpegTarget *= double(ourBytes) / double(theirBytes);
    }
    std::printf("video bytes ours %lld, ffmpeg %lld\n", static_cast<long long>(ourBytes),
                static_cast<long long>(theirBytes));

    const Psnr ours = measure(bed.fake.native(kOutput));
    const Psnr theirs = measure(ffmpegOutput);
    std::printf("PSNR Y/U/V ours %.2f/%.2f/%.2f, ffmpeg %.2f/%.2f/%.2f dB\n", ours.y, ours.u, ours.v, theirs.y,
                theirs.u, theirs.v);
    EXPECT_GE(ours.y, theirs.y - kLumaMarginDb);
    EXPECT_GE(ours.u, theirs.u - kChromaMarginDb);
    EXPECT_GE(ours.v, theirs.v - kChromaMarginDb);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, QualityTest,
    ::testing::Values(QualityCase{"Progressive", ClipContent::VideoAndAudio, 320, 240, {}},
                      // Halved before scaling; B pictures are not deblocked.
                      QualityCase{"HighDefinition", ClipContent::HighDefinition, 320, 240, {}},
                      QualityCase{"DetailAndMotion", ClipContent::DetailAndMotion, 320, 240, {}},
                      QualityCase{"InterlacedSmall", ClipContent::Interlaced, 320, 240, {"-vf", "yadif"}},
                      QualityCase{"InterlacedFullSize", ClipContent::Interlaced, 720, 480, {"-vf", "yadif"}},
                      // 576i at 25 pictures a second, some repeated for 29.97.
                      QualityCase{"InterlacedPal", ClipContent::InterlacedPal, 320, 240, {"-vf", "yadif"}}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return std::string(info.param.name); });

} // namespace
