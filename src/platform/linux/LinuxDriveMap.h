#pragma once

#include "DriveMap.h"

#include <QByteArray>
#include <QMap>
#include <ctime>
#include <mutex>
#include <optional>

namespace tapemill {

// Drive letters the way Wine's dosdevices give them: links named "c:", "d:"
// ... in <program folder>/dosdevices, or, without that folder, C: for "/" and
// the mounted removable media from D: on. Every query looks whether the table
// can have changed (the dosdevices folder was modified, the mount table
// differs), so a card inserted later shows up at once; an unchanged table is
// not read again, which keeps per-file queries cheap in large folders.
class LinuxDriveMap : public DriveMap {
public:
    explicit LinuxDriveMap(QString programFolderNative);

    DriveType driveType(const QString& root) const override;
    std::optional<DiskSpace> diskFreeSpace(const QString& root) const override;
    std::optional<QString> toNative(const QString& windowsPath) const override;
    QString toWindows(const QString& nativePath) const override;

private:
    // Where the drive table was read from: the dosdevices folder as it was
    // then, or the mount table's text.
    struct TableSource {
        bool fromDosdevices = false;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        QByteArray mountInfo;
        bool operator==(const TableSource& other) const;
    };
    struct CachedTable {
        TableSource source;
        QMap<QChar, QString> folders;
    };

    QMap<QChar, QString> driveFolders() const;
    QMap<QChar, QString> readDosdevices() const;
    static QMap<QChar, QString> removableMediaFolders(const QByteArray& mountInfo);
    std::optional<QString> overrideWord(const QString& fileName, QChar letter) const;
    std::optional<DriveType> typeOverride(QChar letter) const;
    std::optional<std::uint64_t> freeMegabytesOverride(QChar letter) const;
    QString dosdevicesFolder() const;

    QString m_programFolder;
    mutable std::mutex m_cacheMutex; // the encoder's thread asks for paths too
    mutable std::optional<CachedTable> m_cache;
};

} // namespace tapemill
