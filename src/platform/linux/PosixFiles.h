#pragma once

#include "DriveMap.h"
#include "Files.h"
#include "FolderWatch.h"

#include <mutex>

namespace tapemill {

// Files on the Linux file system, reached through the drive map.
class PosixFiles : public Files {
public:
    explicit PosixFiles(const DriveMap& drives);

    QStringList list(const QString& pattern, ListFilter filter) const override;
    bool fileExists(const QString& path) const override;
    QString whyNotReplaceable(const QString& path) const override;
    bool entryExists(const QString& path) const override;
    FolderListing listFolder(const QString& folder) const override;
    ProbeResult openShared(const QString& path) const override;
    std::optional<qint64> fileSize(const QString& path) const override;
    std::optional<FileIdentity> identify(const QString& nativePath) const override;
    bool somethingAt(const QString& nativePath) const override;
    bool createNewEmpty(const QString& nativePath, const FileIdentity& source, QString* problem) override;
    bool remove(const QString& path) override;
    RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem) override;
    QByteArray readAll(const QString& path) const override;
    void replaceContents(const QString& path, const QByteArray& bytes) override;
    std::unique_ptr<QFile> openForReading(const QString& path, const FileIdentity& expected) const override;
    void removeAbandonedPartFiles(const QStringList& nativeFolders) override;
    bool liesIn(const QString& nativePath, const QStringList& nativeFolders) const override;
    std::optional<QString> nativePath(const QString& path) const override;

    // How often a folder was read, for tests and benchmarks.
    quint64 folderReads() const;

private:
    bool unchangedSinceLastRead(const QString& nativeFolder) const;
    void watchBeforeReading(const QString& nativeFolder) const;

    const DriveMap& m_drives;
    // The last folder read, as read and as given out. While a watch on it
    // sees no name come or go, it is not read again: a link among its
    // entries, whose target may change without an event, has it read anew.
    struct LastRead {
        QByteArray raw;
        FolderListing listing;
        bool watched = false;
        bool hasLinks = false;
    };
    mutable std::mutex m_lastReadMutex;
    mutable LastRead m_lastRead;
    mutable FolderWatch m_names;
    mutable QString m_watchedFolder;
    mutable quint64 m_reads = 0;
};

} // namespace tapemill
