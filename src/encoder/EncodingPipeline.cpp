#include "EncodingPipeline.h"

#include "AsfWriter.h"
#include "AudioOutput.h"
#include "FrameQueue.h"
#include "MediaInput.h"
#include "PictureShaper.h"
#include "VideoOutput.h"
#include "platform/Error.h"

#include <exception>
#include <optional>
#include <thread>

namespace tapemill {

namespace {

// Decoded frames in flight between the two threads: enough to ride out
// the uneven cost of MPEG pictures, few enough to keep memory small.
constexpr std::size_t kQueueCapacity = 16;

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

// The decoding thread's work: every frame of the input into the queue, the
// pictures made progressive and scaled; counts the pictures decoded whole.
void decodeInto(MediaInput& input, const VideoProfile& video, FrameQueue& queue, std::int64_t& intactPictures)
{
    PictureShaper shaper(video.width, video.height, input.fieldOrder(), input.timeBase(MediaKind::Video));
    const PictureShaper::Sink pushPicture = [&](ffmpeg::FramePtr picture) {
        return queue.push(DecodedFrame{MediaKind::Video, std::move(picture)});
    };
    const bool complete = input.decode([&](DecodedFrame frame) {
        if (frame.kind == MediaKind::Audio)
            return queue.push(std::move(frame));
        intactPictures += isDamaged(*frame.frame) ? 0 : 1;
        return shaper.add(*frame.frame, pushPicture);
    });
    if (complete)
        shaper.finish(pushPicture);
}

} // namespace

bool encodeFile(const QString& inputPath, const QString& outputPath, const AudioProfile& audio,
                const VideoProfile& video, ProgressMeter& progress, std::stop_token stop)
{
    MediaInput input(inputPath, stop);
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
    FrameQueue queue(kQueueCapacity);
    std::exception_ptr decodeFailure;
    {
        // Scaling in the decoding thread gives the two threads about the same load.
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
        throw Error(QStringLiteral("no whole picture could be decoded"));
    videoOutput.finish();
    progress.reached(videoOutput.secondsSent(), videoOutput.picturesSent());
    if (audioOutput)
        audioOutput->finish();
    writer.finish();
    return true;
}

} // namespace tapemill
