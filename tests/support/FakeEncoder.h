#pragma once

#include "Encoder.h"
#include "Files.h"

#include <QStringList>
#include <functional>

namespace tapemill::test {

// What the fake encoder does; the test sets it before the program creates
// an encoder, and reads the calls afterwards.
struct EncoderScript {
    bool refuseCreation = false;
    bool outOfMemory = false; // creation runs out of memory

    bool failLoad = false;
    // ArchiveState answers 1 this many times after Start, then 3 (finished).
    int runningPolls = 3;
    // Start finds the input unreadable (no fault of the set-up).
    bool failStart = false;
    // ArchiveState throws once it has answered 1 this many times (-1: never):
    // the recording cannot be decoded, or an I/O error of the set-up.
    int failAfterPolls = -1;
    int ioErrorAfterPolls = -1;
    // stop() is acknowledged but the encoder goes on running.
    bool ignoreStop = false;
    // Called with the session's output when the encoding finishes by itself
    // (not after stop).
    std::function<void(const QString& localFileName)> onFinished;
    // Called on every ArchiveState read while running, for tests that act mid-encode.
    std::function<void(int poll)> onPoll;
    // What Progress answers, the position moved on by a second per poll.
    EncoderProgress progress;
    // The position never moves on, as of an encoder that hangs.
    bool stall = false;
    // What Tally answers: by default a whole, undamaged conversion of 5 s.
    EncoderTally tally = wholeConversion();

    static EncoderTally wholeConversion();
};

class FakeEncoder : public Encoder {
public:
    FakeEncoder(const Files& files, EncoderScript& script, QStringList& calls);
    ~FakeEncoder() override;

    // Reads the input and output from the session file, as the real one does.
    void Load(const QString& sessionPath) override;
    QString InputSource() const override { return m_inputSource; }
    QString LocalFileName() const override { return m_localFileName; }
    void Start() override;
    void stop() override;
    void Reset() override;
    int ArchiveState(int archive) override;
    EncoderProgress Progress() const override;
    EncoderTally Tally() const override { return m_script.tally; }

private:
    const Files& m_files;
    QString m_inputSource;
    QString m_localFileName;
    EncoderScript& m_script;
    QStringList& m_calls;
    bool m_started = false;
    bool m_stopped = false;
    int m_polls = 0;
};

class FakeEncoderFactory : public EncoderFactory {
public:
    explicit FakeEncoderFactory(const Files& files) : m_files(files) {}
    std::unique_ptr<Encoder> CreateObject(const QString& progId) override;

    EncoderScript script;
    QStringList calls; // "Create <progid>", "Load <path>", "Start", "stop", "Reset", "Release"

private:
    const Files& m_files;
};

} // namespace tapemill::test
