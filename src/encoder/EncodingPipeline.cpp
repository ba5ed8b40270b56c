#include "EncodingPipeline.h"

#include "AsfWriter.h"
#include "AudioOutput.h"
#include "Error.h"
#include "FfmpegMessages.h"
#include "FrameQueue.h"
#include "MediaInput.h"
#include "ProgressivePictures.h"
#include "Timeline.h"
#include "TimelineFeed.h"
#include "VideoOutput.h"
#include "VideoScaler.h"

#include <QStringList>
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

void scale(DecodedFrame& picture, VideoScaler& scaler)
{
    picture.frame = scaler.scale(*picture.frame);
    picture.scaled = true;
}

// The decoding thread's work: every frame of the input into the queue, the
// pictures made progressive. Scaling
// goes to the thread with time to spare: this one while the queue is half
// full (the encoder lags behind), otherwise the encoding thread. The
// pictures cross unscaled as references to the decoder's buffers.
void decodeInto(MediaInput& input, const VideoProfile& video, FrameQueue& queue)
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
        return progressive.add(std::move(frame.frame), pushPicture);
    });
    if (complete)
        progressive.finish(pushPicture);
}

// The damage the conversion met, by kind, in one text.
QString damageOf(const MediaInput& input, const std::optional<AudioOutput>& audio, const FfmpegMessageTally& messages)
{
    QStringList parts;
    if (const QString decoding = input.damage().summary; !decoding.isEmpty())
        parts << decoding;
    if (audio && audio->framesRefused() > 0)
        parts << QStringLiteral("sound frames left out: %1").arg(audio->framesRefused());
    if (audio && audio->samplesRepaired() > 0)
        parts << QStringLiteral("damaged sound samples clipped: %1").arg(audio->samplesRepaired());
    if (const QString said = messages.summary(); !said.isEmpty())
        parts << QStringLiteral("FFmpeg said: %1").arg(said);
    return parts.join(QStringLiteral("; "));
}

} // namespace

bool encodeFile(const QString& inputPath, const QString& outputPath, const AudioProfile& audio,
                const VideoProfile& video, ProgressMeter& progress, EncoderTally& tally, std::stop_token stop)
{
    const FfmpegMessageTally messages;
    MediaInput input(inputPath, video.width, video.height, stop);
    progress.start(input.durationSeconds());
    AsfWriter writer(outputPath);
    VideoOutput videoOutput(video, writer);
    std::optional<AudioOutput> audioOutput;
    if (input.hasAudio())
        audioOutput.emplace(audio, writer);
    writer.writeHeader();
    Timeline timeline(
        Timeline::Setup{input.startUs(), input.pictureUs(), input.hasDiscontinuities(), input.hasAudio()});
    TimelineFeed feed(timeline, videoOutput, audioOutput ? &*audioOutput : nullptr, input.timeBase(MediaKind::Video),
                      input.hasAudio() ? input.timeBase(MediaKind::Audio) : AVRational{1, 1});

    // A file cut short or damaged still gives what it holds, as in a player;
    // one without a single picture is no movie.
    FrameQueue queue(queueCapacityFor(input.picturePixels()));
    VideoScaler scaler(video.width, video.height);
    std::exception_ptr decodeFailure;
    {
        const std::jthread decoder([&] {
            try {
                decodeInto(input, video, queue);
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
                feed.addPicture(std::move(decoded->frame));
                progress.reached(videoOutput.secondsSent(), videoOutput.picturesSent());
            } else if (audioOutput)
                feed.addSound(std::move(decoded->frame));
        }
    }
    if (decodeFailure)
        std::rethrow_exception(decodeFailure);
    if (stop.stop_requested())
        return false;
    feed.finish();
    if (videoOutput.picturesAdded() == 0)
        throw UnreadableInput(QStringLiteral("no picture could be decoded"));
    videoOutput.finish();
    progress.reached(videoOutput.secondsSent(), videoOutput.picturesSent());
    if (audioOutput)
        audioOutput->finish();
    writer.finish();

    const MediaInput::Damage damage = input.damage();
    tally.picturesDecoded = videoOutput.picturesAdded();
    tally.picturesWritten = videoOutput.picturesSent();
    tally.decodedSeconds = static_cast<double>(timeline.picturesEndUs()) / AV_TIME_BASE;
    tally.writtenSeconds = videoOutput.secondsSent();
    tally.soundDecodedSeconds = audioOutput ? audioOutput->decodedSeconds() : 0;
    tally.soundWrittenSeconds = audioOutput ? audioOutput->writtenSeconds() : 0;
    tally.packetsSkipped = damage.packetsSkipped + (audioOutput ? audioOutput->framesRefused() : 0);
    tally.readToEnd = damage.readToEnd;
    tally.damage = damageOf(input, audioOutput, messages);
    return true;
}

} // namespace tapemill
