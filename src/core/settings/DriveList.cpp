/*
 * Builds the lines of the removable-drive list. Each letter A to Z is turned into a drive root and
 * asked for its type through the DriveMap; only removable drives are kept, each with its free and
 * total space turned from clusters into whole megabytes and padded to a fixed width.
 */
#include "DriveList.h"

#include "WinPath.h"

#include <cmath>

namespace tapemill {

namespace {

constexpr int kFigureWidth = 6;

} // namespace

QString FormatMegabytes(qint64 megabytes)
{
    return QString::number(megabytes).rightJustified(kFigureWidth, u' ');
}

qint64 ClustersToMegabytes(std::uint64_t clusters, const DiskSpace& space)
{
    // Widened to 64 bits before multiplying. Each factor is divided by 1024 before the product is
    // taken, so the result is in megabytes: 8 sectors of 512 bytes make 4096-byte clusters, and
    // 1024 clusters give floor(1 × 4) = 4 MB.
    const std::uint64_t clusterBytes = std::uint64_t(space.sectorsPerCluster) * space.bytesPerSector;
    return static_cast<qint64>(std::floor((double(clusters) / 1024.0) * (double(clusterBytes) / 1024.0)));
}

QString DriveItemText(QChar letter, const std::optional<DiskSpace>& space)
{
    const DiskSpace figures = space.value_or(DiskSpace{});
    return winpath::driveRootOf(letter) + QStringLiteral("  ") + QStringLiteral(" (Free: ")
        + FormatMegabytes(ClustersToMegabytes(figures.freeClusters, figures)) + QStringLiteral(" MB")
        + QStringLiteral("  ") + QStringLiteral(" / ") + QStringLiteral("Total: ")
        + FormatMegabytes(ClustersToMegabytes(figures.totalClusters, figures)) + QStringLiteral(" MB)");
}

QStringList RemovableDriveItems(const DriveMap& drives)
{
    QStringList items;
    // Letters are tried in order, so the items come sorted from A to Z.
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString root = winpath::driveRootOf(QChar(letter));
        if (drives.driveType(root) != DriveType::Removable)
            continue;
        items.append(DriveItemText(QChar(letter), drives.diskFreeSpace(root)));
    }
    return items;
}

} // namespace tapemill
