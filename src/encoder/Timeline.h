#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tapemill {

// Places the pictures and the sound of a recording on the output's
// timeline, in microseconds from its start, whatever its timestamps do.
//
// Each stream follows its timestamps while they go on as they should. A
// timestamp that jumps out of line and back (a bit error) is put in line.
// A jump that lasts is a gap or a discontinuity: time that passed (a
// reception drop-out, lost pictures) is kept as a gap, which the outputs
// fill; a discontinuity (a splice from `cat` whose timestamps start again,
// a reset of the broadcaster's clock) is not, and the stream goes on where
// it was. The sound tells the two apart for the pictures: the sound is
// placed first, and a picture whose time falls where the sound has come
// to (allowing for how far the sound usually runs ahead) belongs there,
// gap and all; one that does not is a discontinuity. Without sound the
// format decides: MPEG program and transport streams have discontinuities,
// other containers only gaps. A jump beyond kMaxGapSeconds is a
// discontinuity everywhere. The sound follows the pictures' discontinuities,
// so that the two stay in step.
class Timeline {
public:
    struct Setup {
        // Where the output begins, in source microseconds: the first picture
        // as the container gives it.
        std::int64_t startUs = 0;
        // The source's time from one picture to the next.
        std::int64_t pictureUs = 40000;
        // The container has timestamp discontinuities (AVFMT_TS_DISCONT).
        bool discontinuities = false;
        bool withSound = false;
    };

    explicit Timeline(const Setup& setup);

    // The output time of the next picture, given its source time (none when
    // it has none), the source times of the pictures after it as far as
    // they are known, and where the sound placed so far ends on the output
    // (none before the first sound).
    std::int64_t placePicture(std::optional<std::int64_t> sourceUs, std::span<const std::int64_t> nextUs,
                              std::optional<std::int64_t> soundEndUs);
    // The same for the next piece of sound, durationUs long.
    std::int64_t placeSound(std::optional<std::int64_t> sourceUs, std::int64_t durationUs,
                            std::span<const std::int64_t> nextUs, std::optional<std::int64_t> soundEndUs);

    // The pictures' timeline so far: up to the end of the last picture.
    std::int64_t picturesEndUs() const { return m_pictures > 0 ? m_lastPicture + m_pictureUs : 0; }

private:
    bool inStep(std::int64_t outUs) const;
    bool isStrayPicture(std::span<const std::int64_t> nextUs) const;
    bool fitsSound(std::int64_t onSoundUs, std::int64_t soundEndUs) const;
    void noteSoundLead(std::int64_t sourceUs, std::optional<std::int64_t> soundEndUs);
    std::int64_t firstPicture(std::int64_t sourceUs, std::span<const std::int64_t> nextUs,
                              std::optional<std::int64_t> soundEndUs);
    std::int64_t firstSound(std::int64_t sourceUs, std::int64_t durationUs, std::span<const std::int64_t> nextUs);
    void followPictures(std::optional<std::int64_t> sourceUs, std::int64_t soundEndUs);
    std::int64_t placed(std::int64_t outUs);

    const std::int64_t m_pictureUs;
    const bool m_discontinuities;
    const bool m_withSound;
    // Output time = source time - offset, for each stream.
    std::int64_t m_pictureOffset;
    std::int64_t m_soundOffset;
    // Counts the pictures' discontinuities, so that the sound takes up each once.
    int m_pictureShifts = 0;
    int m_shiftsFollowed = 0;
    std::int64_t m_lastPicture;
    std::int64_t m_pictures = 0;
    // How far the sound usually runs ahead of the pictures when one is placed.
    std::optional<std::int64_t> m_soundLead;
};

} // namespace tapemill
