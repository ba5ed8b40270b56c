#pragma once

#include "DriveMap.h"

#include <QMap>

namespace tapemill {

// Drive letters the way Wine's dosdevices give them: links named "c:", "d:"
// ... in <program folder>/dosdevices, or, without that folder, C: for "/" and
// the mounted removable media from D: on. The table is read afresh at every
// query, so a card inserted later shows up at once.
class LinuxDriveMap : public DriveMap {
public:
    explicit LinuxDriveMap(QString programFolderNative);

    DriveType driveType(const QString& root) const override;
    std::optional<DiskSpace> diskFreeSpace(const QString& root) const override;
    std::optional<QString> toNative(const QString& windowsPath) const override;
    QString toWindows(const QString& nativePath) const override;

private:
    QMap<QChar, QString> driveFolders() const;
    std::optional<DriveType> typeOverride(QChar letter) const;
    QString dosdevicesFolder() const;

    QString m_programFolder;
};

} // namespace tapemill
