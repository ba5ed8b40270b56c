/*
 * Passes progressive pictures straight to the sink and sends the rest through a Deinterlacer. The
 * deinterlacer is set up at the first interlaced picture and kept from then on. It holds pictures
 * back, so finish must follow the last add. A picture it does not fit flushes it and starts a new
 * one.
 */
#include "ProgressivePictures.h"

namespace tapemill {

ProgressivePictures::ProgressivePictures(AVFieldOrder streamFieldOrder, AVRational timeBase, int outputWidth)
    : m_streamFieldOrder(streamFieldOrder), m_timeBase(timeBase), m_outputWidth(outputWidth)
{
}

bool ProgressivePictures::isInterlaced(const AVFrame& decoded) const
{
    return decoded.interlaced_frame != 0
           || (m_streamFieldOrder != AV_FIELD_UNKNOWN && m_streamFieldOrder != AV_FIELD_PROGRESSIVE);
}

bool ProgressivePictures::add(ffmpeg::FramePtr decoded, const Sink& sink)
{
    decoded->pts = decoded->best_effort_timestamp;
    if (m_deinterlacer && !m_deinterlacer->fits(*decoded)) {
        if (!finish(sink))
            return false;
        m_deinterlacer.reset();
    }
    if (!m_deinterlacer && isInterlaced(*decoded))
        m_deinterlacer.emplace(*decoded, m_timeBase, m_outputWidth);
    if (!m_deinterlacer)
        return sink(std::move(decoded));
    // decoded keeps owning the frame while the deinterlacer gets a pointer to it. Any pictures it
    // can already give back are passed on at once.
    m_deinterlacer->send(decoded.get());
    return drainDeinterlacer(sink);
}

bool ProgressivePictures::finish(const Sink& sink)
{
    if (!m_deinterlacer)
        return true;
    m_deinterlacer->send(nullptr);
    return drainDeinterlacer(sink);
}

bool ProgressivePictures::drainDeinterlacer(const Sink& sink)
{
    while (ffmpeg::FramePtr progressive = m_deinterlacer->receive()) {
        if (!sink(std::move(progressive)))
            return false;
    }
    return true;
}

} // namespace tapemill
