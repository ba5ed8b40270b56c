#pragma once

#include "FfmpegHandles.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace tapemill {

// libavfilter's yadif: one progressive picture per interlaced one, at the
// time of its first field. Pictures marked progressive pass unchanged.
// Pictures wider than the output are first narrowed to its width: scaling
// along the lines keeps the fields apart, and yadif then has a fraction of
// the pixels to look at (a fifth at 576i, a sixth at 1080i).
class Deinterlacer {
public:
    // Set up for pictures of the size, format and aspect of the first one;
    // their pts are in timeBase.
    Deinterlacer(const AVFrame& first, AVRational timeBase, int outputWidth);

    // Hands over a picture (null at the end); the deinterlacer keeps a
    // reference to it and leaves it unchanged.
    void send(AVFrame* picture);
    // Whether a picture has the size and format this was set up for.
    bool fits(const AVFrame& picture) const;
    // The next deinterlaced picture, or null when it needs more input; its
    // pts is in the time base given at set-up.
    ffmpeg::FramePtr receive();

private:
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
    };

    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    // Owned by the graph.
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    const int m_width;
    const int m_height;
    const int m_format;
    const AVRational m_timeBase;
};

} // namespace tapemill
