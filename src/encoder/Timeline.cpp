#include "Timeline.h"

#include "EncodingProfile.h"

#include <algorithm>
#include <cstdlib>

namespace tapemill {

namespace {

constexpr std::int64_t kMaxGapUs = std::int64_t{kMaxGapSeconds} * 1000000;
// Pictures whose timestamps go back by less are jitter, not a jump.
constexpr std::int64_t kPictureBackUs = 100000;
// A gap of up to this many pictures is filled whatever the sound says.
constexpr std::int64_t kFewPictures = 4;
// How far a picture after a jump may fall beyond where the sound is and
// still belong there: more than the sound's unevenness (a packet of several
// frames, a decoder that hands over pictures in bursts).
constexpr std::int64_t kFitsSoundUs = 500000;
// Sound whose timestamps are off by less just goes on.
constexpr std::int64_t kSoundJitterUs = 50000;
// Sound that overlaps the sound before it by less is dropped to stay in
// step; a larger step back is a discontinuity.
constexpr std::int64_t kSoundBackUs = 500000;
// The sound takes up a discontinuity of the pictures that lands it within
// this of where it is.
constexpr std::int64_t kFollowUs = 1000000;

} // namespace

Timeline::Timeline(const Setup& setup)
    : m_pictureUs(setup.pictureUs > 0 ? setup.pictureUs : 40000),
      m_discontinuities(setup.discontinuities),
      m_withSound(setup.withSound),
      m_pictureOffset(setup.startUs),
      m_soundOffset(setup.startUs),
      m_lastPicture(-m_pictureUs)
{
}

std::int64_t Timeline::placed(std::int64_t outUs)
{
    m_lastPicture = outUs;
    ++m_pictures;
    return outUs;
}

bool Timeline::inStep(std::int64_t outUs) const
{
    const std::int64_t step = outUs - m_lastPicture;
    return step >= -kPictureBackUs && step <= (1 + kFewPictures) * m_pictureUs;
}

// A picture is out of line by a damaged timestamp when a picture after it
// is back in line.
bool Timeline::isStrayPicture(std::span<const std::int64_t> nextUs) const
{
    for (std::size_t i = 0; i < nextUs.size(); ++i) {
        const std::int64_t step = nextUs[i] - m_pictureOffset - m_lastPicture;
        if (step >= -kPictureBackUs && step <= (static_cast<std::int64_t>(i) + 2 + kFewPictures) * m_pictureUs)
            return true;
    }
    return false;
}

// A picture after a jump belongs where the sound puts it when the sound has
// come about as far, no further ahead than it usually runs. Not exactly as
// far: a drop-out takes the sound and the pictures of different stretches
// of time, as they lie side by side in the file.
bool Timeline::fitsSound(std::int64_t onSoundUs, std::int64_t soundEndUs) const
{
    const std::int64_t ahead = soundEndUs - onSoundUs;
    const std::int64_t usualLead = std::max<std::int64_t>(m_soundLead.value_or(0), 0);
    return ahead >= -kFitsSoundUs && ahead <= usualLead + kFitsSoundUs;
}

void Timeline::noteSoundLead(std::int64_t sourceUs, std::optional<std::int64_t> soundEndUs)
{
    if (!soundEndUs)
        return;
    const std::int64_t lead = *soundEndUs - (sourceUs - m_soundOffset);
    m_soundLead = m_soundLead ? (*m_soundLead * 15 + lead) / 16 : lead;
}

std::int64_t Timeline::placePicture(std::optional<std::int64_t> sourceUs, std::span<const std::int64_t> nextUs,
                                    std::optional<std::int64_t> soundEndUs)
{
    const std::int64_t expected = m_lastPicture + m_pictureUs;
    if (!sourceUs)
        return placed(expected);
    if (m_pictures == 0)
        return placed(firstPicture(*sourceUs, nextUs, soundEndUs));
    const std::int64_t out = *sourceUs - m_pictureOffset;
    if (inStep(out)) {
        noteSoundLead(*sourceUs, soundEndUs);
        return placed(out);
    }
    if (isStrayPicture(nextUs))
        return placed(expected);
    if (m_withSound && soundEndUs) {
        const std::int64_t onSound = *sourceUs - m_soundOffset;
        if (fitsSound(onSound, *soundEndUs)) {
            if (onSound >= expected) {
                m_pictureOffset = m_soundOffset;
                return placed(onSound);
            }
            // Overlapping the pictures before: they go on, and the sound
            // follows.
            m_pictureOffset = *sourceUs - expected;
            ++m_pictureShifts;
            return placed(expected);
        }
    }
    // Until the sound begins, its timestamps are all there is.
    const bool gapsOnly = !m_discontinuities || (m_withSound && !soundEndUs);
    if (gapsOnly && out > expected && out - expected < kMaxGapUs)
        return placed(out);
    m_pictureOffset = *sourceUs - expected;
    ++m_pictureShifts;
    return placed(expected);
}

// The output begins with the first picture, as far from the start as the
// timestamps say, unless they are out of line: the first picture gets the
// checks the others get.
std::int64_t Timeline::firstPicture(std::int64_t sourceUs, std::span<const std::int64_t> nextUs,
                                    std::optional<std::int64_t> soundEndUs)
{
    if (soundEndUs && std::abs(sourceUs - m_soundOffset) <= kMaxGapUs)
        m_pictureOffset = m_soundOffset;
    const std::int64_t out = sourceUs - m_pictureOffset;
    if (!inStep(out) && isStrayPicture(nextUs))
        return 0;
    if (std::abs(out) > kMaxGapUs) {
        m_pictureOffset = sourceUs;
        ++m_pictureShifts;
        return 0;
    }
    noteSoundLead(sourceUs, soundEndUs);
    return out;
}

std::int64_t Timeline::placeSound(std::optional<std::int64_t> sourceUs, std::int64_t durationUs,
                                  std::span<const std::int64_t> nextUs, std::optional<std::int64_t> soundEndUs)
{
    if (!soundEndUs)
        return firstSound(sourceUs.value_or(m_soundOffset), durationUs, nextUs);
    followPictures(sourceUs, *soundEndUs);
    if (!sourceUs)
        return *soundEndUs;
    const std::int64_t out = *sourceUs - m_soundOffset;
    const std::int64_t drift = out - *soundEndUs;
    if (std::abs(drift) <= kSoundJitterUs)
        return out;
    // Out of line by a damaged timestamp when what comes after is in line.
    for (std::size_t i = 0; i < nextUs.size(); ++i) {
        const std::int64_t due = *soundEndUs + (static_cast<std::int64_t>(i) + 1) * durationUs;
        if (std::abs(nextUs[i] - m_soundOffset - due) <= kSoundJitterUs)
            return *soundEndUs;
    }
    if (drift >= -kSoundBackUs && drift < kMaxGapUs)
        return out; // a gap to fill with silence, or an overlap to drop
    m_soundOffset = *sourceUs - *soundEndUs;
    return *soundEndUs;
}

std::int64_t Timeline::firstSound(std::int64_t sourceUs, std::int64_t durationUs, std::span<const std::int64_t> nextUs)
{
    m_soundOffset = m_pictureOffset;
    m_shiftsFollowed = m_pictureShifts;
    // A first timestamp out of line with those after it, which agree.
    if (!nextUs.empty() && std::abs(nextUs[0] - durationUs - sourceUs) > kSoundJitterUs
        && (nextUs.size() < 2 || std::abs(nextUs[1] - durationUs - nextUs[0]) <= kSoundJitterUs))
        sourceUs = nextUs[0] - durationUs;
    const std::int64_t out = sourceUs - m_soundOffset;
    if (std::abs(out) <= kMaxGapUs)
        return out;
    const std::int64_t start = m_pictures > 0 ? picturesEndUs() : 0;
    m_soundOffset = sourceUs - start;
    return start;
}

// A discontinuity of the pictures shifts the sound as well when it comes
// out near where the sound is; one far from it was the pictures' alone.
void Timeline::followPictures(std::optional<std::int64_t> sourceUs, std::int64_t soundEndUs)
{
    if (m_shiftsFollowed == m_pictureShifts)
        return;
    m_shiftsFollowed = m_pictureShifts;
    if (sourceUs && std::abs(*sourceUs - m_pictureOffset - soundEndUs) <= kFollowUs)
        m_soundOffset = m_pictureOffset;
}

} // namespace tapemill
