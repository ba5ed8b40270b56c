#pragma once

#include "LinuxDriveMap.h"

#include <QMap>

namespace tapemill::test {

// Drives as folders of a temporary program folder (its dosdevices links),
// with type and free space set by the test.
class FakeDriveMap : public LinuxDriveMap {
public:
    explicit FakeDriveMap(const QString& programFolderNative);

    // Creates the drive's folder and maps the letter to it; returns the folder.
    QString addDrive(QChar letter, DriveType type, double freeMegabytes = 100000, double totalMegabytes = 200000);
    void setType(QChar letter, DriveType type) { m_types[letter] = type; }
    void setFreeMegabytes(QChar letter, double freeMegabytes);
    // The drive answers no free-space query (a drive without a medium).
    void setNoMedium(QChar letter) { m_space.remove(letter); }

    DriveType driveType(const QString& root) const override;
    std::optional<DiskSpace> diskFreeSpace(const QString& root) const override;

    static DiskSpace spaceOf(double freeMegabytes, double totalMegabytes);

private:
    QString m_programFolder;
    QMap<QChar, DriveType> m_types;
    QMap<QChar, DiskSpace> m_space;
};

} // namespace tapemill::test
