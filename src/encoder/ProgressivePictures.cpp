#include "ProgressivePictures.h"

namespace tapemill {

ProgressivePictures::ProgressivePictures(int outputHeight, AVFieldOrder streamFieldOrder, AVRational timeBase)
    : m_outputHeight(outputHeight), m_streamFieldOrder(streamFieldOrder), m_timeBase(timeBase)
{
}

bool ProgressivePictures::isInterlaced(const AVFrame& decoded) const
{
    return decoded.interlaced_frame != 0
           || (m_streamFieldOrder != AV_FIELD_UNKNOWN && m_streamFieldOrder != AV_FIELD_PROGRESSIVE);
}

bool ProgressivePictures::topFieldFirst(const AVFrame& decoded) const
{
    if (decoded.interlaced_frame)
        return decoded.top_field_first != 0;
    // TT and BT: the top field is shown first.
    return m_streamFieldOrder == AV_FIELD_TT || m_streamFieldOrder == AV_FIELD_BT;
}

bool ProgressivePictures::add(ffmpeg::FramePtr decoded, const Sink& sink)
{
    decoded->pts = decoded->best_effort_timestamp;
    const bool interlaced = isInterlaced(*decoded);
    if (interlaced && m_outputHeight <= decoded->height / 2) {
        const PictureLines field = topFieldFirst(*decoded) ? PictureLines::TopField : PictureLines::BottomField;
        return sink(std::move(decoded), field);
    }
    if (m_deinterlacer && !m_deinterlacer->fits(*decoded)) {
        if (!finish(sink))
            return false;
        m_deinterlacer.reset();
    }
    if (interlaced && !m_deinterlacer)
        m_deinterlacer.emplace(*decoded, m_timeBase);
    if (!m_deinterlacer)
        return sink(std::move(decoded), PictureLines::All);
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
        if (!sink(std::move(progressive), PictureLines::All))
            return false;
    }
    return true;
}

} // namespace tapemill
