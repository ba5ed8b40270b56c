/*
 * Sends each decoded picture one of three ways. Interlaced pictures for an output no taller than
 * half the picture are scaled from one field. Progressive pictures go straight through the scaler.
 * Interlaced pictures for taller outputs pass through a Deinterlacer that is created lazily and
 * then kept. add and finish share that deinterlacer, so finish must follow the last add to flush
 * what it holds back.
 */
#include "PictureShaper.h"

namespace tapemill {

PictureShaper::PictureShaper(int width, int height, AVFieldOrder streamFieldOrder, AVRational timeBase)
    : m_scaler(width, height), m_height(height), m_streamFieldOrder(streamFieldOrder), m_timeBase(timeBase)
{
}

bool PictureShaper::isInterlaced(const AVFrame& decoded) const
{
    // Either the frame's own flag or a stream field order other than unknown or progressive counts
    // as interlaced.
    return decoded.interlaced_frame != 0
           || (m_streamFieldOrder != AV_FIELD_UNKNOWN && m_streamFieldOrder != AV_FIELD_PROGRESSIVE);
}

bool PictureShaper::topFieldFirst(const AVFrame& decoded) const
{
    if (decoded.interlaced_frame)
        return decoded.top_field_first != 0;
    // TT and BT: the top field is shown first.
    return m_streamFieldOrder == AV_FIELD_TT || m_streamFieldOrder == AV_FIELD_BT;
}

bool PictureShaper::add(AVFrame& decoded, const Sink& sink)
{
    // The pictures handed on carry the decoder's best-effort time as pts, in the time base given
    // to the constructor.
    decoded.pts = decoded.best_effort_timestamp;
    const bool interlaced = isInterlaced(decoded);
    // With 1080 decoded lines and a 480-line output, 480 <= 540, so only the first field is
    // scaled.
    if (interlaced && m_height <= decoded.height / 2) {
        return sink(
            m_scaler.scale(decoded, topFieldFirst(decoded) ? PictureLines::TopField : PictureLines::BottomField));
    }
    // When the deinterlacer does not fit this picture, the pictures it holds are flushed first, so
    // they leave before this one, and a new one is set up below.
    if (m_deinterlacer && !m_deinterlacer->fits(decoded)) {
        if (!finish(sink))
            return false;
        m_deinterlacer.reset();
    }
    if (interlaced && !m_deinterlacer)
        m_deinterlacer.emplace(decoded, m_timeBase);
    if (!m_deinterlacer)
        return sink(m_scaler.scale(decoded));
    m_deinterlacer->send(&decoded);
    return drainDeinterlacer(sink);
}

bool PictureShaper::finish(const Sink& sink)
{
    if (!m_deinterlacer)
        return true;
    m_deinterlacer->send(nullptr);
    return drainDeinterlacer(sink);
}

bool PictureShaper::drainDeinterlacer(const Sink& sink)
{
    while (ffmpeg::FramePtr progressive = m_deinterlacer->receive()) {
        if (!sink(m_scaler.scale(*progressive)))
            return false;
    }
    return true;
}

} // namespace tapemill
