#include "EncodingPipeline.h"

#include "AsfWriter.h"
#include "AudioOutput.h"
#include "Error.h"
#include "FrameQueue.h"
#include "MediaInput.h"
#include "ProgressivePictures.h"
#include "VideoOutput.h"
#include "VideoScaler.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

namespace tapemill {

namespace {

// Decoded frames in flight between the two threads: enough to ride out
// the uneven cost of MPEG pictures, few enough to keep memory near what the
// decoder alone needs: up to 16, and no more than some 16 MB of full-size
// pictures (5 at 1080p, 4 at 4K).
std::size_t queueCapacityFor(std::int64_t picturePixels)
{
    constexpr std::int64_t kQueueBytes = 16 * 1024 * 1024;
    const std::int64_t pictureBytes = std::max<std::int64_t>(1, picturePixels * 3 / 2); // 4:2:0
    return static_cast<std::size_t>(std::clamp<std::int64_t>(kQueueBytes / pictureBytes, 4, 16));
}

// Releases a producer blocked on a full queue whenever the consumer leaves,
// before the producer's thread is joined.
class QueueAborter {
public:
    explicit QueueAborter(FrameQueue& queue) : m_queue(queue) {}
    ~QueueAborter() { m_queue.abort(); }
    QueueAborter(const QueueAborter&) = delete;
    QueueAborter& operator=(const QueueAborter&) = delete;

private:
    FrameQueue& m_queue;
};

// Whether the decoder had to hide damage in the picture (it can tell only
// when it decodes at full size).
bool isDamaged(const AVFrame& picture)
{
    return (picture.flags & AV_FRAME_FLAG_CORRUPT) != 0 || picture.decode_error_flags != 0;
}

void scale(DecodedFrame& picture, VideoScaler& scaler)
{
    picture.frame = scaler.scale(*picture.frame);
    picture.scaled = true;
}

// The decoding thread's work: every frame of the input into the queue, the
// pictures made progressive; counts the pictures decoded whole. Scaling
// goes to the thread with time to spare: this one while the queue is half
// full (the encoder lags behind), otherwise the encoding thread. The
// pictures cross unscaled as references to the decoder's buffers.
void decodeInto(MediaInput& input, const VideoProfile& video, FrameQueue& queue, std::int64_t& intactPictures)
{
    VideoScaler scaler(video.width, video.height);
    ProgressivePictures progressive(input.fieldOrder(), input.timeBase(MediaKind::Video), video.width);
    const ProgressivePictures::Sink pushPicture = [&](ffmpeg::FramePtr picture) {
        DecodedFrame frame{MediaKind::Video, std::move(picture)};
        if (queue.size() >= queue.capacity() / 2)
            scale(frame, scaler);
        return queue.push(std::move(frame));
    };
    const bool complete = input.decode([&](DecodedFrame frame) {
        if (frame.kind == MediaKind::Audio)
            return queue.push(std::move(frame));
        intactPictures += isDamaged(*frame.frame) ? 0 : 1;
        return progressive.add(std::move(frame.frame), pushPicture);
    });
    if (complete)
        progressive.finish(pushPicture);
}

} // namespace

bool encodeFile(const QString& inputPath, const QString& outputPath, const AudioProfile& audio,
                const VideoProfile& video, ProgressMeter& progress, std::stop_token stop)
{
    MediaInput input(inputPath, video.width, video.height, stop);
    progress.start(input.durationSeconds());
    AsfWriter writer(outputPath);
    VideoOutput videoOutput(video, writer, input.timeBase(MediaKind::Video), input.startTime(MediaKind::Video));
    std::optional<AudioOutput> audioOutput;
    if (input.hasAudio())
        audioOutput.emplace(audio, writer, input.timeBase(MediaKind::Audio), input.startTime(MediaKind::Audio));
    writer.writeHeader();

    // A file cut short still gives what it holds, as in a player; one without
    // a single whole picture is no movie.
    std::int64_t intactPictures = 0;
    FrameQueue queue(queueCapacityFor(input.picturePixels()));
    VideoScaler scaler(video.width, video.height);
    std::exception_ptr decodeFailure;
    {
        const std::jthread decoder([&] {
            try {
                decodeInto(input, video, queue, intactPictures);
            } catch (...) {
                decodeFailure = std::current_exception();
            }
            queue.close();
        });
        const QueueAborter aborter(queue);
        while (std::optional<DecodedFrame> decoded = queue.pop()) {
            if (stop.stop_requested())
                return false;
            if (decoded->kind == MediaKind::Video) {
                if (!decoded->scaled)
                    scale(*decoded, scaler);
                videoOutput.add(std::move(decoded->frame));
                progress.reached(videoOutput.secondsSent(), videoOutput.picturesSent());
            } else if (audioOutput)
                audioOutput->add(*decoded->frame);
        }
    }
    if (decodeFailure)
        std::rethrow_exception(decodeFailure);
    if (stop.stop_requested())
        return false;
    if (intactPictures == 0)
        throw UnreadableInput(QStringLiteral("no whole picture could be decoded"));
    videoOutput.finish();
    progress.reached(videoOutput.secondsSent(), videoOutput.picturesSent());
    if (audioOutput)
        audioOutput->finish();
    writer.finish();
    return true;
}

} // namespace tapemill
