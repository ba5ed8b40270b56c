#pragma once

#include "PosixFiles.h"

#include <QSet>

namespace tapemill::test {

// Real files in temporary folders, with probes the test can turn: a locked
// file does not open. Counts the calls that ask about one file.
class FakeFiles : public PosixFiles {
public:
    using PosixFiles::PosixFiles;

    void setLocked(const QString& path, bool locked);
    // Deleting the file fails, as for a file another program holds for good.
    void setUndeletable(const QString& path, bool undeletable);

    ProbeResult openShared(const QString& path) const override;
    bool remove(const QString& path) override;
    RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem) override;

    bool fileExists(const QString& path) const override;
    bool entryExists(const QString& path) const override;
    std::optional<qint64> fileSize(const QString& path) const override;
    std::optional<FileIdentity> identify(const QString& nativePath) const override;
    bool somethingAt(const QString& nativePath) const override;
    quint64 fileCalls() const { return m_fileCalls; }

private:
    QSet<QString> m_locked;
    QSet<QString> m_undeletable;
    mutable quint64 m_fileCalls = 0;
};

} // namespace tapemill::test
