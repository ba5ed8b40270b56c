#pragma once

#include "DriveMap.h"
#include "Encoder.h"
#include "EncodingProfile.h"
#include "Files.h"
#include "ProgressMeter.h"
#include "Registry.h"

#include <mutex>
#include <optional>
#include <thread>

namespace tapemill {

// The encoder automation object on the FFmpeg libraries: Load reads a
// session file, Start encodes its input into its output in a worker thread,
// ArchiveState reports on it. The output appears under its name only once it
// is complete.
class FfmpegEncoder : public Encoder {
public:
    // The drive map turns the session's Windows paths into Linux paths, the
    // files read the session file, the registry tells whether the MPEG
    // Layer-3 codec may be used. All three must outlive the encoder.
    FfmpegEncoder(const DriveMap& drives, const Files& files, const Registry& registry);
    ~FfmpegEncoder() override;
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    void Load(const QString& sessionPath) override;
    QString InputSource() const override;
    QString LocalFileName() const override;
    void Start() override;
    void stop() override;
    void Reset() override;
    int ArchiveState(int archive) override;
    EncoderProgress Progress() const override;
    EncoderTally Tally() const override;

private:
    // Unreadable: failed because the input is no movie that can be read.
    enum class State { Idle, Running, Finished, Stopped, Failed, Unreadable };

    // A loaded session with its paths on this system.
    struct Job {
        QString inputPath;
        QString outputPath;
        EncodingProfile profile;
    };

    Job jobOf(const QString& sessionPath) const;
    void run(std::stop_token stop, const Job& job);
    void finishRun(State state, const QString& failure = {}, const EncoderTally& tally = {});
    void requireNotRunning(const char* action);
    void stopWorker();

    const DriveMap& m_drives;
    const Files& m_files;
    const Registry& m_registry;

    mutable std::mutex m_mutex; // guards the state, the failure text and the tally
    State m_state = State::Idle;
    QString m_failure;
    EncoderTally m_tally;
    // Whether ArchiveState has answered "running" since Start, so that even an
    // encoding that ends at once is seen running before it is seen stopped.
    bool m_runningReported = false;

    ProgressMeter m_progress;
    std::optional<Job> m_job;
    std::jthread m_worker;
};

} // namespace tapemill
