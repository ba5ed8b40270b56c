#pragma once

#include "Deinterlacer.h"

#include <functional>
#include <optional>

namespace tapemill {

// Makes decoded pictures progressive, each with its time (in the source's
// time base) as pts: interlaced pictures go through yadif. Scaling from the
// first field alone, where the output has no more lines than a field, came
// out below yadif (0.3 dB luma, 1.7 dB chroma on a 480i test pattern).
class ProgressivePictures {
public:
    // The stream's field order counts where the decoder does not mark
    // interlaced pictures itself.
    ProgressivePictures(AVFieldOrder streamFieldOrder, AVRational timeBase, int outputWidth);

    // Hands the progressive pictures for a decoded one to sink; false as
    // soon as sink answers false.
    using Sink = std::function<bool(ffmpeg::FramePtr picture)>;
    bool add(ffmpeg::FramePtr decoded, const Sink& sink);
    // Hands over the pictures still held back.
    bool finish(const Sink& sink);

private:
    bool isInterlaced(const AVFrame& decoded) const;
    bool drainDeinterlacer(const Sink& sink);

    const AVFieldOrder m_streamFieldOrder;
    const AVRational m_timeBase;
    const int m_outputWidth;
    // Set up at the first interlaced picture; from then on every picture
    // goes through it, so that none overtakes another.
    std::optional<Deinterlacer> m_deinterlacer;
};

} // namespace tapemill
