/*
 * Reads /proc/self/mountinfo into entries of mount point, file system type and source. It finds
 * the mount that holds a path and sorts a mount into a drive type. parseMountInfo takes the mount
 * point from the fifth field, and the type and source from the two fields after the lone "-".
 * mountOf picks the longest mount point that holds the path. classifyMount decides by type first
 * and, for /dev sources only, by what sysfs says of the block device.
 */
#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tapemill {

namespace {

// mountinfo escapes blanks and a few other bytes as \ooo.
QString unescapeOctal(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // It needs three more bytes after the backslash. For example, "a\040b" becomes "a b". A
        // backslash not followed by three octal digits is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

QString readSysfs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // sysfs values end in a newline, so trimming lets "1\n" compare equal to "1". A missing file
    // gives an empty string, which never matches.
    return QString::fromLatin1(file.readAll()).trimmed();
}

bool isRemovableBlockDevice(const QString& device)
{
    const QString name = QFileInfo(device).fileName();
    // mmcblk devices count as removable without asking sysfs.
    if (name.startsWith(QLatin1String("mmcblk")))
        return true;
    // The canonical path resolves the class link to the device's place under /sys, which holds
    // "/usb" for a device on a USB bus. A name that sysfs lacks gives an empty path and counts as
    // not removable.
    QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sysPath.isEmpty())
        return false;
    if (sysPath.contains(QLatin1String("/usb")))
        return true;
    // A partition has its disk as parent folder; the removable flag is the disk's.
    if (QFileInfo::exists(sysPath + QStringLiteral("/partition")))
        sysPath = QFileInfo(sysPath).path();
    return readSysfs(sysPath + QStringLiteral("/removable")) == QLatin1String("1");
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The separator is found by position among the fields because the optional fields before
        // it vary in number.
        const qsizetype separator = fields.indexOf("-");
        // Lines are skipped when they have fewer than five fields, no separator, or no type and
        // source after it. The empty piece after the final newline is one of them.
        if (fields.size() < 5 || separator < 0 || separator + 2 >= fields.size())
            continue;
        mounts.append({unescapeOctal(fields[4]), QString::fromUtf8(fields[separator + 1]),
                       unescapeOctal(fields[separator + 2])});
    }
    return mounts;
}

QList<MountEntry> readMountTable()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

std::optional<MountEntry> mountOf(const QList<MountEntry>& mounts, const QString& nativePath)
{
    std::optional<MountEntry> best;
    for (const MountEntry& mount : mounts) {
        const QString& point = mount.mountPoint;
        // "/" holds every path. Any other mount point must be followed by a slash, so "/mnt/a"
        // does not hold "/mnt/ab". With "/" and "/home", the path "/home/x" gets "/home".
        const bool holds = nativePath == point || point == QLatin1String("/")
            || nativePath.startsWith(point + u'/');
        // Later entries with the same mount point hide the earlier ones.
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = mount;
    }
    return best;
}

DriveType classifyMount(const MountEntry& mount)
{
    static const QStringList remote = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("sshfs"), QStringLiteral("9p"), QStringLiteral("afs"),
        QStringLiteral("ceph"), QStringLiteral("fuse.rclone"), QStringLiteral("davfs"),
    };
    const QString& type = mount.fsType;
    // Remote types are checked first, so a network mount is never classed by its source.
    if (remote.contains(type))
        return DriveType::Remote;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return DriveType::RamDisk;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf")
        || mount.source.startsWith(QLatin1String("/dev/sr")))
        return DriveType::CdRom;
    // Only sources under /dev are looked up in sysfs. Anything left over, such as an overlay or a
    // source that is not a device, counts as Fixed.
    if (mount.source.startsWith(QLatin1String("/dev/")) && isRemovableBlockDevice(mount.source))
        return DriveType::Removable;
    return DriveType::Fixed;
}

} // namespace tapemill
