#pragma once

#include <QString>
#include <memory>

namespace tapemill {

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
};

// CreateObject for the encoder's ProgID; throws when it cannot be created.
class EncoderFactory {
public:
    virtual ~EncoderFactory() = default;
    virtual std::unique_ptr<Encoder> CreateObject(const QString& progId) = 0;
};

} // namespace tapemill
