/*
 * Provides the helpers that encoder tests share: the text of a session file built from
 * SessionSettings, sample clips placed at Windows paths on the fake platform, encoders made by the
 * ffmpeg factory, and polling with a deadline. Windows paths become host paths through
 * fake.native. sampleClip generates each clip once per test program and placeClip links it in, so
 * every testbed gets its own directory entry while ffmpeg runs only once per kind and length. A
 * test places its input and writes its session before it loads that session into an encoder from
 * createEncoder, then polls with waitUntilStopped.
 */
#include "EncoderTestbed.h"

#include "PartFile.h"
#include "Registry.h"
#include "session/SessionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tapemill::test {

namespace {

// Far beyond what a few seconds of video take even under sanitizers.
constexpr int kDeadlineMs = 240000;

// Clips are made once per test program and linked into each test's drive.
QString sampleClip(ClipContent content, int seconds)
{
    // Static, so the generated clips live until the test program exits and are shared by every
    // testbed.
    static QTemporaryDir folder;
    static QMap<QString, QString> made;
    // The key joins the enum's integer value and the length, so asking twice for the same content
    // and seconds reuses the file made the first time.
    const QString key = QStringLiteral("%1-%2").arg(static_cast<int>(content)).arg(seconds);
    if (!made.contains(key)) {
        const QString path = folder.filePath(key + QStringLiteral(".mpg"));
        // High-definition content is made as H.264 in a transport stream, though its name still
        // ends in .mpg; every other kind goes through makeMpeg2Clip.
        if (content == ClipContent::HighDefinition)
            makeH264Clip(path, seconds);
        else
            makeMpeg2Clip(path, content, seconds);
        made.insert(key, path);
    }
    return made.value(key);
}

} // namespace

QString sessionText(const SessionSettings& s)
{
    // Each arg fills the lowest-numbered placeholder still left, so the two-string arg takes %1
    // and %2 and the chain that follows fills %3 to %11 in order. Lines end in CRLF, and
    // keyframeinterval is fixed at 8.
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                          "<WMEncoderSession Name=\"Test\" Version=\"1\">\r\n"
                          "  <Source InputSource=\"%1\"/>\r\n"
                          "  <Archive LocalFileName=\"%2\"/>\r\n"
                          "  <Profile Name=\"Test\">\r\n"
                          "    <AudioStream bitrate=\"%3\">\r\n"
                          "      <waveformatex wFormatTag=\"%4\" nChannels=\"%5\" nSamplesPerSec=\"%6\"/>\r\n"
                          "    </AudioStream>\r\n"
                          "    <VideoStream bitrate=\"%7\">\r\n"
                          "      <videoformat fourcc=\"%8\" width=\"%9\" height=\"%10\" framerate=\"%11\" "
                          "keyframeinterval=\"8\"/>\r\n"
                          "    </VideoStream>\r\n"
                          "  </Profile>\r\n"
                          "</WMEncoderSession>\r\n")
        .arg(s.inputSource, s.localFileName)
        .arg(s.audioBitRate)
        .arg(s.formatTag)
        .arg(s.channels)
        .arg(s.sampleRate)
        .arg(s.videoBitRate)
        .arg(s.fourcc)
        .arg(s.width)
        .arg(s.height)
        .arg(s.frameRate);
}

EncoderTestbed::EncoderTestbed()
{
    // Every test's paths lie under C:\Rec, so its host folder exists before any clip or session is
    // written.
    QDir().mkpath(fake.native(QStringLiteral("C:\\Rec")));
}

void EncoderTestbed::enableMp3()
{
    // The value is written as an empty string; only its presence under the audio-encode key
    // matters here.
    if (!fake.registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString()))
        throw std::runtime_error("cannot add the codec's registry value");
}

QString EncoderTestbed::writeSession(const SessionSettings& settings, const QString& path)
{
    WriteSessionText(fake.files, path, sessionText(settings));
    return path;
}

void EncoderTestbed::placeClip(ClipContent content, int seconds, const QString& windowsPath)
{
    const QString target = fake.native(windowsPath);
    QDir().mkpath(QFileInfo(target).path());
    // A recording is a regular file, never a link: the clip is linked hard.
    const QString clip = sampleClip(content, seconds);
    // If the hard link fails, for instance across file systems, the clip is copied instead.
    // QFile::copy does not overwrite, so a target that already exists makes both fail and throws.
    if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(target).constData()) != 0
        && !QFile::copy(clip, target))
        throw std::runtime_error("cannot place a clip");
}

std::unique_ptr<Encoder> EncoderTestbed::createEncoder()
{
    return factory.CreateObject(QStringLiteral("WMEncEng.WMEncoder"));
}

bool EncoderTestbed::waitedLongEnough(int elapsedMs)
{
    // Strictly greater, so a poll taken at exactly 240000 ms still gets one more try.
    return elapsedMs > kDeadlineMs;
}

void EncoderTestbed::waitUntilStopped(Encoder& encoder)
{
    // An Error thrown by ArchiveState passes out through eventually untouched, which lets tests
    // expect failures from this call.
    ASSERT_TRUE(eventually([&] { return encoder.ArchiveState(1) == Encoder::kStopped; }))
        << "the encoder did not stop";
}

qint64 EncoderTestbed::sizeOf(const QString& windowsPath) const
{
    // QFileInfo reports 0 for a file that does not exist, so a missing output reads as empty.
    return QFileInfo(fake.native(windowsPath)).size();
}

QString EncoderTestbed::partFileOf(const QString& windowsPath) const
{
    const QFileInfo output(fake.native(windowsPath));
    const QDir folder = output.dir();
    // Hidden files are listed as well because the part file sits beside the output as a hidden
    // file; the first name that PartFile accepts is taken.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (PartFile::isPartFileName(name))
            return folder.filePath(name);
    }
    // Callers test this path with QFile::exists or QFile::size, which give false and 0 when
    // nothing is there.
    return folder.filePath(QStringLiteral(".tapemill-none.part"));
}

} // namespace tapemill::test
