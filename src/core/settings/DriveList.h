#pragma once

#include "DriveMap.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tapemill {

// A number of megabytes as at least six characters, blanks on the left; a
// figure of seven or more digits is shown whole.
QString FormatMegabytes(qint64 megabytes);

// Whole megabytes (1,048,576 bytes) of a number of clusters.
qint64 ClustersToMegabytes(std::uint64_t clusters, const DiskSpace& space);

// "E:\   (Free:    123 MB   / Total:    488 MB)": 44 characters while both
// figures fit six. A drive that answers no space query shows 0 and 0.
QString DriveItemText(QChar letter, const std::optional<DiskSpace>& space);

// The items of the memory-card drive list: every removable drive from A to Z.
QStringList RemovableDriveItems(const DriveMap& drives);

} // namespace tapemill
