#pragma once

#include "DriveMap.h"

#include <QList>
#include <QString>

namespace tapemill {

// One line of /proc/self/mountinfo, as much as the drive map needs of it.
struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString source;
};

QList<MountEntry> parseMountInfo(const QByteArray& text);
QList<MountEntry> readMountTable();

// The mount that holds a Linux path: the one whose mount point is its longest prefix.
std::optional<MountEntry> mountOf(const QList<MountEntry>& mounts, const QString& nativePath);

// The drive type of a mount, from its file system type and its block device.
DriveType classifyMount(const MountEntry& mount);

} // namespace tapemill
