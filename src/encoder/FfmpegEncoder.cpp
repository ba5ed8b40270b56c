/*
 * Loads a session file into a job, runs its encoding on a worker thread and reports state,
 * failure, progress and tally to callers on other threads. Load and Start refuse while a run is
 * going on. Start copies the job into a jthread whose run encodes into a part file, commits it
 * only on success and records the outcome through finishRun under the mutex. ArchiveState reports
 * running at least once for each run, even one that finished before the first poll, and turns a
 * failed run into a thrown error. stopWorker requests a stop and joins the thread.
 */
#include "FfmpegEncoder.h"

#include "EncoderSetup.h"
#include "EncodingPipeline.h"
#include "Error.h"
#include "PartFile.h"
#include "Registry.h"
#include "RegularFile.h"
#include "SessionReader.h"

namespace tapemill {

namespace {

// RegQueryValueExA's buffer for the codec's value.
constexpr int kCodecValueBytes = 128;

} // namespace

FfmpegEncoder::FfmpegEncoder(const DriveMap& drives, const Files& files, const Registry& registry)
    : m_drives(drives), m_files(files), m_registry(registry)
{
}

FfmpegEncoder::~FfmpegEncoder()
{
    stopWorker();
}

void FfmpegEncoder::Load(const QString& sessionPath)
{
    requireNotRunning("load a session");
    // The session is read and the encoders are tried outside the lock; only the swap of the job
    // and the reset of the results need the mutex.
    Job job = jobOf(sessionPath);
    const std::lock_guard lock(m_mutex);
    m_job = std::move(job);
    m_state = State::Idle;
    m_failure.clear();
    m_tally = {};
}

FfmpegEncoder::Job FfmpegEncoder::jobOf(const QString& sessionPath) const
{
    Job job;
    try {
        job.profile = readEncodingProfile(m_files.readAll(sessionPath));
    } catch (const Error& error) {
        throw Error(QStringLiteral("Cannot load the session %1: %2").arg(sessionPath, QString::fromUtf8(error.what())));
    }
    const AudioProfile& audio = job.profile.audio;
    // A session asking for MP3 is refused unless the registry has the MP3 codec value under the
    // audio encode key.
    if (audio.formatTag == kWaveFormatMp3
        && !m_registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), kCodecValueBytes))
        throw Error(QStringLiteral("The session %1 asks for MPEG Layer-3 audio, which is not enabled").arg(sessionPath));
    // Opening the encoders once tells whether they take the session's settings.
    try {
        // The encoders are opened only to be thrown away again; an error is reworded with the
        // session's path.
        ffmpeg::openAudioEncoder(audio, true);
        ffmpeg::openVideoEncoder(job.profile.video, true);
    } catch (const Error& error) {
        throw Error(QStringLiteral("The session %1 cannot be encoded: %2").arg(sessionPath, QString::fromUtf8(error.what())));
    }
    job.inputPath = m_drives.requireNative(job.profile.inputSource);
    job.outputPath = m_drives.requireNative(job.profile.localFileName);
    return job;
}

QString FfmpegEncoder::InputSource() const
{
    const std::lock_guard lock(m_mutex);
    return m_job ? m_job->profile.inputSource : QString();
}

QString FfmpegEncoder::LocalFileName() const
{
    const std::lock_guard lock(m_mutex);
    return m_job ? m_job->profile.localFileName : QString();
}

void FfmpegEncoder::Start()
{
    requireNotRunning("start");
    // The state is not Running here, so a worker still present has already finished, and joining
    // it returns promptly.
    stopWorker(); // joins a worker that has finished
    const std::lock_guard lock(m_mutex);
    if (!m_job)
        throw Error(QStringLiteral("No session is loaded"));
    m_state = State::Running;
    m_failure.clear();
    m_tally = {};
    m_runningReported = false;
    m_progress.reset();
    // The job is captured by value, so a later Load or Reset cannot change what the worker reads.
    m_worker = std::jthread([this, job = *m_job](std::stop_token stop) { run(std::move(stop), job); });
}

void FfmpegEncoder::run(std::stop_token stop, const Job& job)
{
    try {
        const RegularFile input(job.inputPath);
        PartFile part(job.outputPath);
        giveAccessOf(part.handle(), input.identity()); // never more readable than the recording
        const EncodingProfile& profile = job.profile;
        EncoderTally tally;
        if (!encodeFile(input.descriptorPath(), part.descriptorPath(), profile.audio, profile.video, m_progress, tally,
                        stop)) {
            finishRun(State::Stopped); // the part file goes with it
            return;
        }
        // Commit only follows a complete encode, so the output path never receives a partial file.
        part.commit();
        finishRun(State::Finished, {}, tally);
    } catch (const std::exception& error) {
        // A stop interrupts whatever the encoding was doing; that is no failure.
        if (stop.stop_requested()) {
            finishRun(State::Stopped);
            return;
        }
        // The dynamic type of the exception separates an input that holds no decodable picture
        // (Unreadable) from any other failure.
        finishRun(dynamic_cast<const UnreadableInput*>(&error) ? State::Unreadable : State::Failed,
                  QStringLiteral("Encoding %1 failed: %2").arg(job.profile.inputSource, QString::fromUtf8(error.what())));
    }
}

void FfmpegEncoder::finishRun(State state, const QString& failure, const EncoderTally& tally)
{
    // State, failure and tally change together under the lock, so Tally and ArchiveState never see
    // a mix of two runs.
    const std::lock_guard lock(m_mutex);
    m_state = state;
    m_failure = failure;
    m_tally = tally;
}

void FfmpegEncoder::stop()
{
    stopWorker();
}

void FfmpegEncoder::Reset()
{
    stopWorker();
    const std::lock_guard lock(m_mutex);
    m_job.reset();
    m_progress.reset();
    m_state = State::Idle;
    m_failure.clear();
    m_tally = {};
    m_runningReported = false;
}

int FfmpegEncoder::ArchiveState(int archive)
{
    // Only archive 1 exists.
    if (archive != 1)
        throw Error(QStringLiteral("There is no archive %1").arg(archive));
    const std::lock_guard lock(m_mutex);
    switch (m_state) {
    case State::Failed:
        // The failure is thrown again on every poll until a Load, Start or Reset clears it.
        throw Error(m_failure);
    case State::Unreadable:
        throw UnreadableInput(m_failure);
    case State::Running:
        m_runningReported = true;
        return kRunning;
    case State::Finished:
    case State::Stopped:
        // A run that ended before any poll saw it running first reports running once: the first
        // call after it ends returns kRunning, the next kStopped.
        if (!m_runningReported) {
            m_runningReported = true;
            return kRunning;
        }
        return kStopped;
    case State::Idle:
        break;
    }
    return kStopped;
}

EncoderProgress FfmpegEncoder::Progress() const
{
    return m_progress.read();
}

EncoderTally FfmpegEncoder::Tally() const
{
    const std::lock_guard lock(m_mutex);
    return m_tally;
}

void FfmpegEncoder::requireNotRunning(const char* action)
{
    const std::lock_guard lock(m_mutex);
    if (m_state == State::Running)
        throw Error(QStringLiteral("Cannot %1 while encoding").arg(QLatin1String(action)));
}

void FfmpegEncoder::stopWorker()
{
    if (!m_worker.joinable())
        return;
    // encodeFile and run see the stop through the token; join blocks until run has recorded the
    // outcome.
    m_worker.request_stop();
    m_worker.join();
}

} // namespace tapemill
