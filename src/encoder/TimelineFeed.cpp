#include "TimelineFeed.h"

#include <array>

namespace tapemill {

namespace {

// The sound after a picture that the timeline needs: more than the sound
// lags behind the pictures in a broadcast stream and the decoders.
constexpr double kSoundAfterPicture = 1.0;
// A picture waits no longer than this many others (sound that stops early).
constexpr std::size_t kMostPicturesHeld = 60;
// Those of its kind after a picture or sound that tell whether its
// timestamp is out of line.
constexpr std::size_t kLookAhead = 2;

std::optional<std::int64_t> microseconds(std::int64_t pts, AVRational timeBase)
{
    if (pts == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(pts, timeBase, AV_TIME_BASE_Q);
}

// The known times of the next ones held after the first.
template <typename Held>
std::array<std::int64_t, kLookAhead> nextTimes(const std::deque<Held>& held, std::size_t& count)
{
    std::array<std::int64_t, kLookAhead> times{};
    count = 0;
    for (std::size_t i = 1; i < held.size() && i <= kLookAhead; ++i) {
        if (held[i].sourceUs)
            times[count++] = *held[i].sourceUs;
    }
    return times;
}

} // namespace

TimelineFeed::TimelineFeed(Timeline& timeline, VideoOutput& video, AudioOutput* audio, AVRational pictureTimeBase,
                           AVRational soundTimeBase)
    : m_timeline(timeline),
      m_video(video),
      m_audio(audio),
      m_pictureTimeBase(pictureTimeBase),
      m_soundTimeBase(soundTimeBase)
{
}

void TimelineFeed::addPicture(ffmpeg::FramePtr picture)
{
    const std::optional<std::int64_t> sourceUs = microseconds(picture->pts, m_pictureTimeBase);
    m_pictures.push_back(HeldPicture{std::move(picture), sourceUs, m_soundSeconds});
    placePictures(false);
}

void TimelineFeed::addSound(ffmpeg::FramePtr sound)
{
    const std::int64_t pts = sound->pts != AV_NOPTS_VALUE ? sound->pts : sound->best_effort_timestamp;
    const std::optional<std::int64_t> sourceUs = microseconds(pts, m_soundTimeBase);
    m_sound.push_back(HeldSound{std::move(sound), sourceUs});
    if (m_sound.size() > kLookAhead)
        placeSound();
    placePictures(false);
}

void TimelineFeed::finish()
{
    while (!m_sound.empty())
        placeSound();
    placePictures(true);
}

void TimelineFeed::placeSound()
{
    const AVFrame& sound = *m_sound.front().sound;
    const std::int64_t durationUs =
        sound.sample_rate > 0 ? av_rescale(sound.nb_samples, AV_TIME_BASE, sound.sample_rate) : 0;
    std::size_t known = 0;
    const auto next = nextTimes(m_sound, known);
    const std::int64_t outUs =
        m_timeline.placeSound(m_sound.front().sourceUs, durationUs, std::span(next.data(), known), m_audio->endUs());
    m_audio->add(sound, outUs);
    m_soundSeconds += static_cast<double>(durationUs) / AV_TIME_BASE;
    m_sound.pop_front();
}

void TimelineFeed::placePictures(bool all)
{
    while (!m_pictures.empty()) {
        const bool soundCame = !m_audio || m_soundSeconds - m_pictures.front().soundBefore >= kSoundAfterPicture;
        const bool ready = (soundCame && m_pictures.size() > kLookAhead) || m_pictures.size() > kMostPicturesHeld;
        if (!all && !ready)
            return;
        std::size_t known = 0;
        const auto next = nextTimes(m_pictures, known);
        const std::int64_t outUs = m_timeline.placePicture(m_pictures.front().sourceUs, std::span(next.data(), known),
                                                           m_audio ? m_audio->endUs() : std::nullopt);
        m_video.add(std::move(m_pictures.front().picture), outUs);
        m_pictures.pop_front();
    }
}

} // namespace tapemill
