// Session files on a real folder, with arbitrary contents, attribute names
// and paths: the text reads back as written, attributes are found and
// replaced as the session functions promise, and nothing else changes.
#include "FuzzCheck.h"
#include "platform/Error.h"
#include "platform/LinuxDriveMap.h"
#include "platform/PosixFiles.h"
#include "session/SessionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tapemill;
using tapemill::fuzz::require;

namespace {

const QString kInputSource = QStringLiteral("InputSource");
const QString kLocalFileName = QStringLiteral("LocalFileName");
const QString kSessionPath = QStringLiteral("C:\\Sessions\\fuzz.wme");

// Writes are synced to disk, which would hold the fuzzer to the disk's pace:
// the folders are kept in memory where the system offers a place for that.
QString temporaryFolderTemplate()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/tapemill-fuzz-XXXXXX");
}

// A program folder whose dosdevices link makes drive C: a temporary folder,
// as Wine lays it out.
class SessionFolder {
public:
    SessionFolder()
    {
        QDir(m_programFolder.path()).mkpath(QStringLiteral("dosdevices"));
        QDir(m_drive.path()).mkpath(QStringLiteral("Sessions"));
        QFile::link(m_drive.path(), m_programFolder.filePath(QStringLiteral("dosdevices/c:")));
    }

    Files& files() { return m_files; }

    void writeRaw(const QByteArray& bytes) const
    {
        QFile file(m_drive.filePath(QStringLiteral("Sessions/fuzz.wme")));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the session file can be written");
        file.write(bytes);
    }

private:
    QTemporaryDir m_programFolder{temporaryFolderTemplate()};
    QTemporaryDir m_drive{temporaryFolderTemplate()};
    LinuxDriveMap m_drives{m_programFolder.path()};
    PosixFiles m_files{m_drives};
};

SessionFolder& sessionFolder()
{
    static SessionFolder folder;
    return folder;
}

QString attributeText(const QString& name, const QString& value)
{
    return name + QStringLiteral("=\"") + value + u'"';
}

void checkAttributeValue(const QString& text, const QString& name)
{
    const QString value = GetAttributeValue(text, name);
    require(!value.contains(u'"'), "a value ends at the first quote");
    if (!value.isEmpty())
        require(text.contains(attributeText(name, value)), "a value found is the value in the text");
    if (!text.contains(name + QStringLiteral("=\"")))
        require(value.isEmpty(), "a missing attribute has no value");
}

void checkMp3Audio(const QString& text, const QString& around)
{
    if (UsesMp3Audio(text))
        require(UsesMp3Audio(around + text + around), "text around the audio format does not hide it");
}

// A new path can be read back when it cannot be taken for the end of its own
// attribute or for the start of the other one.
bool isPlainPath(const QString& path)
{
    return !path.contains(u'"') && !path.contains(kInputSource + u'=') && !path.contains(kLocalFileName + u'=');
}

void checkPatch(const QString& text, const QString& inputSource, const QString& localFileName)
{
    const QString oldInputSource = GetAttributeValue(text, kInputSource);
    const QString oldLocalFileName = GetAttributeValue(text, kLocalFileName);
    PatchSessionFile(sessionFolder().files(), kSessionPath, inputSource, localFileName);
    const QString patched = ReadSessionText(sessionFolder().files(), kSessionPath);

    if (oldInputSource.isEmpty() && oldLocalFileName.isEmpty())
        require(patched == text, "a session without paths to set stays as it is");
    if (isPlainPath(inputSource) && isPlainPath(localFileName) && isPlainPath(oldInputSource)
        && isPlainPath(oldLocalFileName)) {
        require(GetAttributeValue(patched, kInputSource) == (oldInputSource.isEmpty() ? QString() : inputSource),
                "the input source reads back");
        require(GetAttributeValue(patched, kLocalFileName)
                    == (oldLocalFileName.isEmpty() ? QString() : localFileName),
                "the output file reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString name = fuzz::takeText(input, 32);
    const QString inputSource = fuzz::takeText(input, 128);
    const QString localFileName = fuzz::takeText(input, 128);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));

    sessionFolder().writeRaw(bytes);
    QString text;
    try {
        text = ReadSessionText(sessionFolder().files(), kSessionPath);
    } catch (const Error&) {
        require(bytes.size() < 3, "a session file of 3 bytes or more can be read");
        return 0;
    }
    require(bytes.size() >= 3, "a session file of fewer than 3 bytes is refused");
    require(text.size() == (bytes.size() - 2) / 2, "every whole code unit after the mark is read");

    checkAttributeValue(text, name);
    checkAttributeValue(text, kInputSource);
    checkMp3Audio(text, name);
    if (text.isEmpty())
        return 0; // written back, it would be the bare mark, which is too short to read

    WriteSessionText(sessionFolder().files(), kSessionPath, text);
    require(ReadSessionText(sessionFolder().files(), kSessionPath) == text, "the text written reads back");

    checkPatch(text, inputSource, localFileName);
    return 0;
}
