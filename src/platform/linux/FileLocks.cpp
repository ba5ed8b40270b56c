#include "FileLocks.h"

#include "FileSystemName.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tapemill {

namespace {

// "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10955244 0 EOF": the device's major
// and minor number in hex and the inode in decimal. A process waiting for
// the lock has a line of its own with "->" after the number.
bool locksFile(const QByteArray& line, const struct stat& file)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6 || fields[1] != "FLOCK")
        return false;
    const QList<QByteArray> id = fields[5].split(':');
    if (id.size() != 3)
        return false;
    bool ok[3] = {};
    const uint deviceMajor = id[0].toUInt(&ok[0], 16);
    const uint deviceMinor = id[1].toUInt(&ok[1], 16);
    const qulonglong inode = id[2].toULongLong(&ok[2]);
    return ok[0] && ok[1] && ok[2] && deviceMajor == major(file.st_dev) && deviceMinor == minor(file.st_dev)
           && inode == file.st_ino;
}

} // namespace

bool isFlocked(const QString& nativePath)
{
    struct stat file {};
    if (::lstat(toFileSystem(nativePath).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A file of /proc has no size: read to the end, not up to a size.
    const QList<QByteArray> lines = locks.readAll().split('\n');
    return std::any_of(lines.begin(), lines.end(), [&file](const QByteArray& line) { return locksFile(line, file); });
}

} // namespace tapemill
