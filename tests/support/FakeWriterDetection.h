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
        else if (m_writing.remove(native))
            m_released.insert(native);
    }

    // A marked file is looked at on every look, as a file being written is,
    // and once more when it is no longer marked.
    QStringList namesToLookAt(const QString& nativeFolder, const QStringList& names) override
    {
        const QStringList chosen = LinuxWriterDetection::namesToLookAt(nativeFolder, names);
        if (m_writing.isEmpty() && m_released.isEmpty())
            return chosen;
        const QSet<QString> chosenNames(chosen.cbegin(), chosen.cend());
        QStringList withMarked;
        for (const QString& name : names) {
            const QString native = nativeFolder + u'/' + name;
            if (chosenNames.contains(name) || m_writing.contains(native) || m_released.remove(native))
                withMarked.append(name);
        }
        return withMarked;
    }

    WriterVerdict look(const QString& nativeFolder, const QString& name) override
    {
        if (m_writing.contains(nativeFolder + u'/' + name))
            return {WriterCheck::Writer, {}};
        return LinuxWriterDetection::look(nativeFolder, name);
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
    QSet<QString> m_released;
};

} // namespace tapemill::test
