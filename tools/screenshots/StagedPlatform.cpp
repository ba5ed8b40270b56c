/*
 * Builds a fake Windows layout inside a temporary directory. The dosdevices links map C: and E: to
 * folders. Drives reports a fixed type and free space for each letter. The clock returns one
 * moment and never moves. The constructor prepares the folders before the drive map reads them,
 * then hands drives, clock and null services to FolderPlatform.
 */
#include "StagedPlatform.h"

#include "WinPath.h"

#include <QDir>
#include <QFile>

namespace tapemill::screenshots {

namespace {

const QString kProgramFolder = QStringLiteral("C:\\Tapemill");
constexpr std::uint32_t kSectors = 8;
constexpr std::uint32_t kSectorBytes = 512;
// With 8 sectors of 512 bytes, a cluster is 4096 bytes, so 1048576 / 4096 = 256 clusters make one
// megabyte.
constexpr std::uint64_t kClustersPerMegabyte = 1048576 / (kSectors * kSectorBytes);

// Links dosdevices/<letter>: to a folder of the temporary directory.
void mapDrive(const QString& base, QChar letter)
{
    const QString folder = base + QStringLiteral("/drive_") + letter;
    QDir().mkpath(folder);
    // The link name has the form dosdevices/c:, pointing at drive_c.
    QFile::link(folder, base + QStringLiteral("/dosdevices/") + letter + u':');
}

QString prepared(const QString& base)
{
    QDir().mkpath(base + QStringLiteral("/dosdevices"));
    mapDrive(base, u'c');
    mapDrive(base, u'e');
    // This folder is what kProgramFolder C:\Tapemill resolves to through the c: link.
    QDir().mkpath(base + QStringLiteral("/drive_c/Tapemill"));
    return base;
}

} // namespace

DriveType StagedPlatform::Drives::driveType(const QString& root) const
{
    // Only the letter counts. Any letter other than C or E reads as having no root.
    switch (winpath::driveLetter(root).unicode()) {
    case u'C':
        return DriveType::Fixed;
    case u'E':
        return DriveType::Removable;
    default:
        return DriveType::NoRootDir;
    }
}

std::optional<DiskSpace> StagedPlatform::Drives::diskFreeSpace(const QString& root) const
{
    if (driveType(root) == DriveType::NoRootDir)
        return std::nullopt;
    // 123 × 256 clusters of 4096 bytes is 123 MB, and 488 × 256 is 488 MB. Both drives C and E
    // report these figures.
    return DiskSpace{kSectors, kSectorBytes, 123 * kClustersPerMegabyte, 488 * kClustersPerMegabyte};
}

QDateTime StagedPlatform::StoppedClock::now() const
{
    // This value never changes, and sleepMs does nothing, so the displayed time is the same on
    // every run.
    return QDateTime(QDate(2026, 12, 12), QTime(10, 0));
}

// m_dir is declared first, so its path exists when prepared() runs. m_shared is declared last, so
// the drives, clock and services it takes are already built.
StagedPlatform::StagedPlatform()
    : m_drives(prepared(m_dir.path())), m_shared(m_drives, m_clock, m_noEvents, kProgramFolder)
{
}

} // namespace tapemill::screenshots
