// Session files on a real folder, with arbitrary contents, attribute names
// and paths: the text reads back as written, the plain attribute search finds
// what the text holds, and the patch sets the paths on every element as an
// XML reader sees them while every other token stays as it was.
#include "Error.h"
#include "FuzzCheck.h"
#include "LinuxDriveMap.h"
#include "PosixFiles.h"
#include "session/SessionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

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

// Characters an XML document can hold: a path with any other cannot be
// written into one.
bool isXmlText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

bool isPatchedName(QStringView name)
{
    return name == kInputSource || name == kLocalFileName;
}

// The document as an XML reader sees it, one line per token, with the values
// of the two patched attributes left out; empty when the reader refuses it.
// Documents with a type declaration are left out too: its defaults and
// entities could add attributes that the text does not hold.
QStringList tokensOutsidePaths(const QString& text)
{
    QXmlStreamReader reader(text);
    QStringList tokens;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return {};
        QString token = reader.tokenString() + u' ' + reader.qualifiedName().toString() + u' '
            + reader.text().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            token += u' ' + attribute.qualifiedName().toString() + u'=';
            if (!isPatchedName(attribute.qualifiedName()))
                token += attribute.value().toString();
        }
        tokens.append(token);
    }
    return reader.hasError() ? QStringList() : tokens;
}

// The values an XML reader gives the attribute on every element.
QStringList valuesOf(const QString& text, const QString& name)
{
    QXmlStreamReader reader(text);
    QStringList values;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.qualifiedName() == name)
                    values.append(attribute.value().toString());
            }
        }
    }
    return values;
}

QString patched(const QString& text, const QString& inputSource, const QString& localFileName)
{
    WriteSessionText(sessionFolder().files(), kSessionPath, text);
    PatchSessionFile(sessionFolder().files(), kSessionPath, inputSource, localFileName);
    return ReadSessionText(sessionFolder().files(), kSessionPath);
}

void checkPatch(const QString& text, const QString& inputSource, const QString& localFileName)
{
    const QString once = patched(text, inputSource, localFileName);
    // Where the values lie never depends on what they hold.
    require(patched(once, inputSource, localFileName) == once, "patching again with the same paths changes nothing");
    require(patched(patched(text, QStringLiteral("D:\\a.mpg"), QStringLiteral("D:\\a.wmv")), inputSource,
                    localFileName)
                == once,
            "the last patch decides");

    const QStringList before = tokensOutsidePaths(text);
    if (before.isEmpty() || !isXmlText(inputSource) || !isXmlText(localFileName))
        return;
    require(tokensOutsidePaths(once) == before, "a well-formed session stays well-formed, all else unchanged");
    for (const QString& value : valuesOf(once, kInputSource))
        require(value == inputSource, "every element's input source reads back as the new path");
    for (const QString& value : valuesOf(once, kLocalFileName))
        require(value == localFileName, "every element's output file reads back as the new path");
    require(valuesOf(once, kInputSource).size() == valuesOf(text, kInputSource).size()
                && valuesOf(once, kLocalFileName).size() == valuesOf(text, kLocalFileName).size(),
            "no path attribute is added or lost");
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
