#pragma once

#include "FakePlatform.h"
#include "FfmpegEncoderFactory.h"
#include "MediaSamples.h"

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <memory>
#include <thread>

namespace tapemill::test {

// The recording and the output of the test sessions.
inline const QString kInput = QStringLiteral("C:\\Rec\\input.mpg");
inline const QString kOutput = QStringLiteral("C:\\Rec\\input_PPC.wmv");

// What a test session file asks for; the defaults are those of PPC2002.WME.
struct SessionSettings {
    QString inputSource = kInput;
    QString localFileName = kOutput;
    int formatTag = 85;
    int channels = 2;
    int sampleRate = 44100;
    int audioBitRate = 64000;
    QString fourcc = QStringLiteral("WMV2");
    int width = 320;
    int height = 240;
    QString frameRate = QStringLiteral("29.97");
    int videoBitRate = 300000;
};

// The text of a session file in the encoder's format.
QString sessionText(const SessionSettings& settings);

// The real encoder on the fake platform's drives, files and registry.
class EncoderTestbed {
public:
    EncoderTestbed();

    // The registry value that lets sessions use MPEG Layer-3 audio.
    void enableMp3();
    // Writes the session file (UTF-16LE with its mark); returns its path.
    QString writeSession(const SessionSettings& settings,
                         const QString& path = QStringLiteral("C:\\Rec\\session.wme"));
    // Puts a generated clip (made once per test program) at the Windows path.
    void placeClip(ClipContent content, int seconds, const QString& windowsPath);

    std::unique_ptr<Encoder> createEncoder();

    // Polls ArchiveState until it answers 3, failing the test when that
    // takes unreasonably long; ArchiveState's errors reach the caller.
    static void waitUntilStopped(Encoder& encoder);
    // Polls until the condition holds; false after a generous deadline.
    template <typename Condition>
    static bool eventually(Condition condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (waitedLongEnough(static_cast<int>(elapsed.elapsed())))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static bool waitedLongEnough(int elapsedMs);

    bool exists(const QString& windowsPath) const { return fake.fileExists(windowsPath); }
    qint64 sizeOf(const QString& windowsPath) const;
    // The hidden file the encoder writes the output to before naming it, if
    // there is one beside the output; a path where nothing is, if not.
    QString partFileOf(const QString& windowsPath) const;

    FakePlatform fake;
    FfmpegEncoderFactory factory{fake.drives, fake.files, fake.registry};
};

} // namespace tapemill::test
