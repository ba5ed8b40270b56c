#include "Timeline.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace tapemill;

namespace {

constexpr std::int64_t kPictureMs = 40;
constexpr std::int64_t kSoundMs = 24;

// One thing that comes out of the decoders, in the order they come.
struct Arrival {
    bool picture;
    std::int64_t sourceMs;
};

// Pictures every 40 ms and sound every 24 ms over [fromMs, toMs), the sound
// running leadMs ahead, as the feed hands them over. Stretches of 2.4 s end
// with both streams.
std::vector<Arrival> stretch(std::int64_t fromMs, std::int64_t toMs, std::int64_t leadMs = 300)
{
    std::vector<Arrival> arrivals;
    std::int64_t sound = fromMs;
    for (std::int64_t picture = fromMs; picture < toMs; picture += kPictureMs) {
        for (; sound < std::min(picture + leadMs, toMs); sound += kSoundMs)
            arrivals.push_back({false, sound});
        arrivals.push_back({true, picture});
    }
    for (; sound < toMs; sound += kSoundMs)
        arrivals.push_back({false, sound});
    return arrivals;
}

std::vector<Arrival> picturesOnly(std::vector<std::int64_t> sourceMs)
{
    std::vector<Arrival> arrivals;
    for (const std::int64_t ms : sourceMs)
        arrivals.push_back({true, ms});
    return arrivals;
}

// The arrivals with those of one kind in [fromMs, toMs) left out, or moved
// by shiftMs.
std::vector<Arrival> changed(std::vector<Arrival> arrivals, bool pictures, std::int64_t fromMs, std::int64_t toMs,
                             std::optional<std::int64_t> shiftMs = std::nullopt)
{
    std::vector<Arrival> kept;
    for (Arrival a : arrivals) {
        const bool hit = a.picture == pictures && a.sourceMs >= fromMs && a.sourceMs < toMs;
        if (hit && !shiftMs)
            continue;
        a.sourceMs += hit ? *shiftMs : 0;
        kept.push_back(a);
    }
    return kept;
}

std::vector<Arrival> operator+(std::vector<Arrival> a, const std::vector<Arrival>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where the timeline put the pictures, and the sound next to each picture.
struct Placed {
    std::vector<std::int64_t> picturesMs;
    // Where the sound ended when each picture was placed, less the picture's
    // place: in step, the same all along.
    std::vector<std::int64_t> soundAheadMs;
};

// Places the arrivals as the feed does: each with the next two of its kind
// to look ahead, the sound where the output puts it (right after the sound
// before, or where the timeline says).
Placed place(const Timeline::Setup& setup, const std::vector<Arrival>& arrivals)
{
    Timeline timeline(setup);
    std::optional<std::int64_t> soundEnd;
    Placed placed;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        std::vector<std::int64_t> next;
        for (std::size_t j = i + 1; j < arrivals.size() && next.size() < 2; ++j) {
            if (arrivals[j].picture == arrivals[i].picture)
                next.push_back(arrivals[j].sourceMs * 1000);
        }
        const std::int64_t sourceUs = arrivals[i].sourceMs * 1000;
        if (arrivals[i].picture) {
            const std::int64_t out = timeline.placePicture(sourceUs, next, soundEnd);
            placed.picturesMs.push_back(out / 1000);
            placed.soundAheadMs.push_back(soundEnd ? (*soundEnd - out) / 1000 : 0);
        } else {
            const std::int64_t out = timeline.placeSound(sourceUs, kSoundMs * 1000, next, soundEnd);
            soundEnd = std::max(soundEnd.value_or(0), out) + kSoundMs * 1000;
        }
    }
    return placed;
}

Timeline::Setup transportStream(bool withSound = true)
{
    return Timeline::Setup{0, kPictureMs * 1000, true, withSound};
}

// Pictures every 40 ms from 0 on, count of them.
std::vector<std::int64_t> inStep(std::size_t count, std::int64_t fromMs = 0)
{
    std::vector<std::int64_t> ms;
    for (std::size_t i = 0; i < count; ++i)
        ms.push_back(fromMs + static_cast<std::int64_t>(i) * kPictureMs);
    return ms;
}

struct Case {
    const char* name;
    Timeline::Setup setup;
    std::vector<Arrival> arrivals;
    std::vector<std::int64_t> expectedMs; // the pictures' places
    bool soundInStep;                     // the sound as far ahead at the end as at the start
};

class TimelineTest : public ::testing::TestWithParam<Case> {};

TEST_P(TimelineTest, PlacesThePictures)
{
    const Case& c = GetParam();
    const Placed placed = place(c.setup, c.arrivals);
    ASSERT_EQ(placed.picturesMs.size(), c.expectedMs.size());
    for (std::size_t i = 0; i < c.expectedMs.size(); ++i)
        EXPECT_EQ(placed.picturesMs[i], c.expectedMs[i]) << "picture " << i;
    // Before the end, where the sound runs out.
    constexpr std::size_t kBeforeTheEnd = 10;
    if (c.soundInStep) {
        EXPECT_NEAR(placed.soundAheadMs[placed.soundAheadMs.size() - kBeforeTheEnd], placed.soundAheadMs.front(),
                    2 * kSoundMs);
    }
}

std::vector<std::int64_t> join(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, TimelineTest,
    ::testing::Values(
        Case{"InStep", transportStream(), stretch(0, 2000), inStep(50), true},
        // A bit error in one timestamp, either way.
        Case{"OnePictureLate", transportStream(false), picturesOnly({0, 40, 80, 7120, 160, 200}), inStep(6), false},
        Case{"OnePictureEarly", Timeline::Setup{5000000, kPictureMs * 1000, false, false},
             picturesOnly({5000, 5040, 5080, 200, 5160, 5200}), inStep(6), false},
        // A `cat` of two recordings whose timestamps both start at 500 ms.
        Case{"SpliceStartingAgain", Timeline::Setup{500000, kPictureMs * 1000, true, true},
             stretch(500, 2900) + stretch(500, 2900), inStep(120), true},
        // A drop-out: 2 s of sound and pictures lost, time went on.
        Case{"DropOut", transportStream(), stretch(0, 2000) + stretch(4000, 6000), join(inStep(50), inStep(50, 4000)),
             true},
        // The decoder refused 1.2 s of pictures; the sound went on.
        Case{"PicturesLost", transportStream(), changed(stretch(0, 6000), true, 2000, 3200),
             join(inStep(50), inStep(70, 3200)), true},
        // The pictures' clock alone jumps by 5 s and stays there.
        Case{"PicturesClockJumps", transportStream(), changed(stretch(0, 4000), true, 2000, 4000, 5000), inStep(100),
             true},
        // A bit error in one timestamp of the sound.
        Case{"OneSoundTimestampOutOfLine", transportStream(), changed(stretch(0, 4000), false, 1200, 1224, 5000),
             inStep(100), true},
        // Without sound: a discontinuity in a transport stream, a gap in
        // other containers.
        Case{"JumpWithoutSound", transportStream(false), picturesOnly(join(inStep(3), inStep(3, 2000))), inStep(6),
             false},
        Case{"GapWithoutSound", Timeline::Setup{0, kPictureMs * 1000, false, false},
             picturesOnly(join(inStep(3), inStep(3, 2000))), join(inStep(3), inStep(3, 2000)), false},
        // The container's start, taken from a damaged first timestamp, lies
        // 40 s before the recording.
        Case{"StartOutOfLine", transportStream(), stretch(40000, 42000), inStep(50), true},
        // The first picture's own timestamp is damaged.
        Case{"FirstPictureOutOfLine", transportStream(false), picturesOnly({40000, 40, 80, 120}), inStep(4), false},
        // Over 10 s forward is a discontinuity everywhere.
        Case{"FarJumpForward", Timeline::Setup{0, kPictureMs * 1000, false, true},
             stretch(0, 2400) + stretch(60000, 62400), inStep(120), true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
