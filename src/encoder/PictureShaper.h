#pragma once

#include "Deinterlacer.h"
#include "VideoScaler.h"

#include <functional>
#include <optional>

namespace tapemill {

// Turns decoded pictures into progressive pictures of the output's size,
// each with its time (in the source's time base) as pts. An interlaced
// picture is scaled from its first field alone when the output has no more
// lines than a field: that shows the picture at one instant, as the field
// was taken, and costs less than any deinterlacer. For taller outputs
// interlaced pictures are deinterlaced first.
class PictureShaper {
public:
    // The stream's field order counts where the decoder does not mark
    // interlaced pictures itself.
    PictureShaper(int width, int height, AVFieldOrder streamFieldOrder, AVRational timeBase);

    // Hands the output pictures for a decoded one to sink; false as soon as
    // sink answers false.
    using Sink = std::function<bool(ffmpeg::FramePtr)>;
    bool add(AVFrame& decoded, const Sink& sink);
    // Hands over the pictures still held back.
    bool finish(const Sink& sink);

private:
    bool isInterlaced(const AVFrame& decoded) const;
    bool topFieldFirst(const AVFrame& decoded) const;
    bool drainDeinterlacer(const Sink& sink);

    VideoScaler m_scaler;
    const int m_height;
    const AVFieldOrder m_streamFieldOrder;
    const AVRational m_timeBase;
    // Set up at the first interlaced picture of a tall output; from then on
    // every picture goes through it, so that none overtakes another.
    std::optional<Deinterlacer> m_deinterlacer;
};

} // namespace tapemill
