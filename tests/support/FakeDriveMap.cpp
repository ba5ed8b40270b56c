/*
 * Maps drive letters to folders under the program folder through dosdevices symlinks, while drive
 * type and free space come from maps the test fills. addDrive makes the folder and link and
 * records type and space; driveType and diskFreeSpace answer from those maps by the root's drive
 * letter. Sizes are given in megabytes and kept as clusters of 4096 bytes.
 */
#include "FakeDriveMap.h"

#include "WinPath.h"

#include <QDir>
#include <QFile>

namespace tapemill::test {

namespace {

// One cluster of 4096 bytes: 8 sectors of 512 bytes.
constexpr std::uint32_t kSectors = 8;
constexpr std::uint32_t kSectorBytes = 512;
// 1048576 / 4096 gives 256 clusters per megabyte.
constexpr double kClustersPerMegabyte = 1048576.0 / (kSectors * kSectorBytes);

} // namespace

FakeDriveMap::FakeDriveMap(const QString& programFolderNative)
    : LinuxDriveMap(programFolderNative), m_programFolder(programFolderNative)
{
    QDir(m_programFolder).mkpath(QStringLiteral("dosdevices"));
}

DiskSpace FakeDriveMap::spaceOf(double freeMegabytes, double totalMegabytes)
{
    DiskSpace space;
    space.sectorsPerCluster = kSectors;
    space.bytesPerSector = kSectorBytes;
    // The cast drops partial clusters; 100000 MB gives 25,600,000 clusters.
    space.freeClusters = static_cast<std::uint64_t>(freeMegabytes * kClustersPerMegabyte);
    space.totalClusters = static_cast<std::uint64_t>(totalMegabytes * kClustersPerMegabyte);
    return space;
}

QString FakeDriveMap::addDrive(QChar letter, DriveType type, double freeMegabytes, double totalMegabytes)
{
    const QString folder = m_programFolder + QStringLiteral("/drive_") + letter.toLower();
    QDir().mkpath(folder);
    const QString link = m_programFolder + QStringLiteral("/dosdevices/") + letter.toLower() + u':';
    // Any old link is removed first so a letter can be mapped again, since QFile::link fails when
    // the link name already exists.
    QFile::remove(link);
    QFile::link(folder, link);
    m_types[letter.toUpper()] = type;
    m_space[letter.toUpper()] = spaceOf(freeMegabytes, totalMegabytes);
    return folder;
}

void FakeDriveMap::setFreeMegabytes(QChar letter, double freeMegabytes)
{
    DiskSpace& space = m_space[letter.toUpper()];
    const double total = space.totalClusters / kClustersPerMegabyte;
    // The total rises to the new free figure when free would pass it; total 200000 with free
    // 300000 gives total 300000.
    space = spaceOf(freeMegabytes, std::max(total, freeMegabytes));
}

DriveType FakeDriveMap::driveType(const QString& root) const
{
    const QChar letter = winpath::driveLetter(root);
    // A letter never added answers NoRootDir.
    return m_types.value(letter, DriveType::NoRootDir);
}

std::optional<DiskSpace> FakeDriveMap::diskFreeSpace(const QString& root) const
{
    const auto it = m_space.constFind(winpath::driveLetter(root));
    if (it == m_space.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace tapemill::test
