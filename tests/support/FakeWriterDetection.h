#pragma once

#include "DriveMap.h"
#include "LinuxWriterDetection.h"

#include <QSet>

namespace tapemill::test {

// The real detection on the test's files, where the test can also mark a
// file (by its Windows path) as being written.
class FakeWriterDetection : public LinuxWriterDetection {
public:
    FakeWriterDetection(const Clock& clock, const DriveMap& drives) : LinuxWriterDetection(clock), m_drives(drives) {}

    void setBeingWritten(const QString& windowsPath, bool writing)
    {
        const QString native = m_drives.toNative(windowsPath).value_or(QString());
        if (writing)
            m_writing.insert(native);
        else
            m_writing.remove(native);
    }

    WriterVerdict probe(const QString& nativeFolder, const QString& name) override
    {
        if (m_writing.contains(nativeFolder + u'/' + name))
            return {WriterCheck::Writer, {}};
        return LinuxWriterDetection::probe(nativeFolder, name);
    }

    RemoveOutcome removeUnwritten(const QString& nativeFolder, const QString& name, const FileIdentity& identity,
                                  Files& files, QString* problem) override
    {
        if (m_writing.contains(nativeFolder + u'/' + name)) {
            if (problem)
                *problem = QStringLiteral("it is being written");
            return RemoveOutcome::Held;
        }
        return LinuxWriterDetection::removeUnwritten(nativeFolder, name, identity, files, problem);
    }

private:
    const DriveMap& m_drives;
    QSet<QString> m_writing;
};

} // namespace tapemill::test
