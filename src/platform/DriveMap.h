#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tapemill {

// The answers of GetDriveTypeA.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// The four figures of GetDiskFreeSpaceA.
struct DiskSpace {
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint64_t freeClusters = 0;
    std::uint64_t totalClusters = 0;
};

// Free space in megabytes as the program computes it from those figures:
// the cluster size is a 32-bit product, the rest floating point.
inline double freeMegabytes(const DiskSpace& space)
{
    const std::uint32_t clusterBytes = space.sectorsPerCluster * space.bytesPerSector;
    return (double(space.freeClusters) / 1024.0) * (double(clusterBytes) / 1024.0);
}

// Drive letters and the Linux folders behind them.
class DriveMap {
public:
    virtual ~DriveMap() = default;

    // The type of the drive of a root such as "E:\"; NoRootDir for anything
    // that names no mapped drive.
    virtual DriveType driveType(const QString& root) const = 0;

    // Free and total space of the drive of a root; nullopt when it cannot be
    // queried (unmapped letter, no medium).
    virtual std::optional<DiskSpace> diskFreeSpace(const QString& root) const = 0;

    // The Linux path of a Windows path; nullopt when its drive is not mapped
    // or the path is not a drive path at all. The one place where a Windows
    // path becomes a Linux path.
    virtual std::optional<QString> toNative(const QString& windowsPath) const = 0;
    // The same for a path that must be on a drive: throws tapemill::Error
    // naming the path otherwise.
    QString requireNative(const QString& windowsPath) const;

    // The Windows path of a Linux path, through the drive whose folder is its
    // longest prefix; an empty string when no drive holds it.
    virtual QString toWindows(const QString& nativePath) const = 0;
};

} // namespace tapemill
