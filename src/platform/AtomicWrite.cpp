/*
 * Replaces a file's contents so that readers see either the old or the new bytes. The bytes go to
 * a hidden temporary file in the same folder, take the old file's permissions (0644 for a new
 * file), are synced, and are renamed over the target. Failures throw tapemill::Error carrying the
 * system's reason.
 */
#include "AtomicWrite.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

Error failure(const QString& what, const QString& path)
{
    // Reads errno when called, so each caller sets or restores errno first.
    return Error(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take fewer bytes than asked; the loop resumes after them and retries an
    // interrupted call.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

void writeFileAtomically(const QString& nativePath, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(nativePath);
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        // A non-regular file or one without owner write permission is refused with EACCES instead
        // of replaced.
        if (!S_ISREG(existing.st_mode) || (existing.st_mode & S_IWUSR) == 0) {
            errno = EACCES;
            throw failure(QStringLiteral("Cannot replace"), nativePath);
        }
        mode = existing.st_mode & 07777;
    }

    const QFileInfo info(nativePath);
    QByteArray temp = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw failure(QStringLiteral("Cannot create a temporary file beside"), nativePath);

    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Kept because close can overwrite errno.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        // Taken from the rename when writing succeeded, otherwise from the failed write, chmod or
        // fsync; restored after unlink.
        const int renameErrno = ok ? errno : savedErrno;
        ::unlink(temp.constData());
        errno = renameErrno;
        throw failure(QStringLiteral("Cannot write"), nativePath);
    }

    // The rename itself is durable only once the folder is synced.
    const int folder = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace tapemill
