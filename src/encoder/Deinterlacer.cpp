/*
 * Builds a libavfilter graph of buffer source, an optional horizontal scale, yadif and buffer
 * sink, set up once for the size, format and aspect of the first picture. Pictures then go in
 * through send and come out through receive, which returns null while yadif waits for more input
 * and moves each result's pts back into the set-up time base. fits lets a caller tell whether a
 * picture still matches what the buffer source was set up for.
 */
#include "Deinterlacer.h"

#include "FfmpegError.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QString>

namespace tapemill {

using ffmpeg::check;

namespace {

// The filter's instance name is its type name, and empty arguments pass null so the filter keeps
// its defaults; any failure goes through check.
AVFilterContext* addFilter(AVFilterGraph& graph, const char* name, const QString& arguments)
{
    AVFilterContext* filter = nullptr;
    check(avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), name,
                                       arguments.isEmpty() ? nullptr : arguments.toUtf8().constData(), nullptr,
                                       &graph),
          "set up the deinterlacer");
    return filter;
}

} // namespace

Deinterlacer::Deinterlacer(const AVFrame& first, AVRational timeBase, int outputWidth)
    : m_graph(avfilter_graph_alloc()), m_width(first.width), m_height(first.height), m_format(first.format),
      m_timeBase(timeBase)
{
    if (!m_graph)
        check(AVERROR(ENOMEM), "allocate the deinterlacer");
    // The deinterlacer runs on the decoding thread: its slice threads keep
    // SD, whose MPEG-2 decoder has no frame threads, from waiting on it.
    m_graph->nb_threads = 0;
    // A zero or negative numerator, such as an unknown 0/1, becomes square pixels, so the buffer
    // source is always given a valid pixel_aspect.
    const AVRational aspect = first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio : AVRational{1, 1};
    m_source = addFilter(*m_graph, "buffer",
                         QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                             .arg(first.width)
                             .arg(first.height)
                             .arg(first.format)
                             .arg(timeBase.num)
                             .arg(timeBase.den)
                             .arg(aspect.num)
                             .arg(aspect.den));
    // Parity from each picture's own flags. bwdif, said to be sharper, came
    // out below yadif on fast motion.
    AVFilterContext* yadif = addFilter(*m_graph, "yadif", QStringLiteral("mode=send_frame:parity=auto:deint=interlaced"));
    m_sink = addFilter(*m_graph, "buffersink", {});
    // The source is only ever narrowed, never widened: 720 wide into a 352-wide output goes
    // through scale first, while 352 into 720 goes straight to yadif. h=ih keeps every line, so
    // the fields stay apart.
    if (outputWidth < first.width) {
        AVFilterContext* narrow =
            addFilter(*m_graph, "scale", QStringLiteral("w=%1:h=ih:flags=bicubic").arg(outputWidth));
        check(avfilter_link(m_source, 0, narrow, 0), "link the deinterlacer");
        check(avfilter_link(narrow, 0, yadif, 0), "link the deinterlacer");
    } else {
        check(avfilter_link(m_source, 0, yadif, 0), "link the deinterlacer");
    }
    check(avfilter_link(yadif, 0, m_sink, 0), "link the deinterlacer");
    // Configuring checks the links and negotiates formats, so it must come after every
    // avfilter_link call.
    check(avfilter_graph_config(m_graph.get(), nullptr), "set up the deinterlacer");
}

void Deinterlacer::send(AVFrame* picture)
{
    // KEEP_REF makes the source take its own reference, so the caller still owns the picture
    // afterwards; a null picture marks the end of the input.
    check(av_buffersrc_add_frame_flags(m_source, picture, AV_BUFFERSRC_FLAG_KEEP_REF), "deinterlace a picture");
}

bool Deinterlacer::fits(const AVFrame& picture) const
{
    return picture.width == m_width && picture.height == m_height && picture.format == m_format;
}

ffmpeg::FramePtr Deinterlacer::receive()
{
    ffmpeg::FramePtr picture = ffmpeg::makeFrame();
    const int received = av_buffersink_get_frame(m_sink, picture.get());
    // EAGAIN means yadif needs another picture, and EOF means the end has been sent and drained;
    // neither is an error.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
        return nullptr;
    check(received, "deinterlace a picture");
    // yadif counts in half the input's time base.
    picture->pts = av_rescale_q(picture->pts, av_buffersink_get_time_base(m_sink), m_timeBase);
    return picture;
}

} // namespace tapemill
