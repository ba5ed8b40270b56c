#include "WriterProbe.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

bool fdinfoOpenForWriting(const QString& fdinfoPath)
{
    QFile info(fdinfoPath);
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("flags:")) {
            bool ok = false;
            const int flags = line.mid(6).trimmed().toInt(&ok, 8);
            return ok && (flags & O_ACCMODE) != O_RDONLY;
        }
    }
    return false;
}

bool anyProcessWrites(dev_t device, ino_t inode)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (!pid.front().isDigit())
            continue;
        const QString fdFolder = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        for (const QString& fd : QDir(fdFolder).entryList(QDir::Files | QDir::System)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fdFolder + u'/' + fd).constData(), &st) != 0)
                continue;
            if (st.st_dev == device && st.st_ino == inode
                && fdinfoOpenForWriting(QStringLiteral("/proc/") + pid + QStringLiteral("/fdinfo/") + fd))
                return true;
        }
    }
    return false;
}

} // namespace

ProbeResult probeWithoutWriters(const QString& nativePath)
{
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ProbeResult::NotFound : ProbeResult::Failed;

    ProbeResult result = ProbeResult::Opened;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN || errno == EBUSY) {
        result = ProbeResult::Failed;
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || anyProcessWrites(st.st_dev, st.st_ino))
            result = ProbeResult::Failed;
    }
    ::close(fd);
    return result;
}

} // namespace tapemill
