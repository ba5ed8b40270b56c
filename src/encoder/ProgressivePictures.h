#pragma once

#include "DecodedFrame.h"
#include "Deinterlacer.h"

#include <functional>
#include <optional>

namespace tapemill {

// Makes decoded pictures progressive, each with its time (in the source's
// time base) as pts. An interlaced picture is to be scaled from its first
// field alone when the output has no more lines than a field: that shows
// the picture at one instant, as the field was taken, and costs less than
// any deinterlacer. For taller outputs interlaced pictures are
// deinterlaced.
class ProgressivePictures {
public:
    // The stream's field order counts where the decoder does not mark
    // interlaced pictures itself.
    ProgressivePictures(int outputHeight, AVFieldOrder streamFieldOrder, AVRational timeBase);

    // Hands the pictures for a decoded one, with the lines to scale them
    // from, to sink; false as soon as sink answers false.
    using Sink = std::function<bool(ffmpeg::FramePtr picture, PictureLines lines)>;
    bool add(ffmpeg::FramePtr decoded, const Sink& sink);
    // Hands over the pictures still held back.
    bool finish(const Sink& sink);

private:
    bool isInterlaced(const AVFrame& decoded) const;
    bool topFieldFirst(const AVFrame& decoded) const;
    bool drainDeinterlacer(const Sink& sink);

    const int m_outputHeight;
    const AVFieldOrder m_streamFieldOrder;
    const AVRational m_timeBase;
    // Set up at the first interlaced picture of a tall output; from then on
    // every picture goes through it, so that none overtakes another.
    std::optional<Deinterlacer> m_deinterlacer;
};

} // namespace tapemill
