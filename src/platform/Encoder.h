#pragma once

#include <QString>
#include <memory>

namespace tapemill {

// How far an encoding has come.
struct EncoderProgress {
    // Time of the input reached, from its start.
    double positionSeconds = 0;
    // The input's duration; 0 when unknown.
    double durationSeconds = 0;
    // Pictures encoded per second of wall time.
    double framesPerSecond = 0;
};

// What an encoding read and what it wrote, for the proof that the output
// holds the recording. Complete once ArchiveState reports kStopped after a
// finished encoding.
struct EncoderTally {
    qint64 picturesDecoded = 0;
    qint64 picturesWritten = 0; // after the frame rate conversion
    double decodedSeconds = 0;  // the decoded timeline: pictures at their rate plus real gaps
    double writtenSeconds = 0;  // the output's video duration
    double soundDecodedSeconds = 0;
    double soundWrittenSeconds = 0;
    qint64 packetsSkipped = 0; // packets or frames the decoders refused
    bool readToEnd = false;    // the input was read to its end
    QString damage;            // FFmpeg's complaints, counted by kind; empty when none
};

// The encoder automation object, ProgID "WMEncEng.WMEncoder". Its members
// keep the names by which the program drives it. Failures throw tapemill::Error.
class Encoder {
public:
    // Values of ArchiveState.
    static constexpr int kRunning = 1;
    static constexpr int kStopped = 3;

    virtual ~Encoder() = default;
    // Reads the session file (a Windows path) that names input and output.
    virtual void Load(const QString& sessionPath) = 0;
    // The input and the output of the loaded session, as it names them.
    virtual QString InputSource() const = 0;
    virtual QString LocalFileName() const = 0;
    // Starts encoding in the background.
    virtual void Start() = 0;
    // Ends an encoding in progress.
    virtual void stop() = 0;
    // Back to the state after creation.
    virtual void Reset() = 0;
    // 1 while the archive (the local output file) is written, 3 when stopped
    // or finished; throws when the encoding failed.
    virtual int ArchiveState(int archive) = 0;
    // Safe to call from any thread, also while encoding.
    virtual EncoderProgress Progress() const = 0;
    virtual EncoderTally Tally() const = 0;
};

// CreateObject for the encoder's ProgID; throws when it cannot be created.
class EncoderFactory {
public:
    virtual ~EncoderFactory() = default;
    virtual std::unique_ptr<Encoder> CreateObject(const QString& progId) = 0;
};

} // namespace tapemill
