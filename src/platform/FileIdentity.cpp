#include "FileIdentity.h"

#include "FileSystemName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

void tell(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FileIdentity identityOfStat(const struct stat& st)
{
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    return false;
}

bool replaceIfSame(const QByteArray& from, const QByteArray& to, const FileIdentity& replaced)
{
    const auto isReplaced = [&](const char* path) {
        struct stat st {};
        return ::stat(path, &st) == 0 && st.st_dev == replaced.device && st.st_ino == replaced.inode;
    };
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        // `from` now names what was at `to`.
        if (isReplaced(from.constData())) {
            ::unlink(from.constData());
            return true;
        }
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        errno = EEXIST;
        return false;
    }
    if (errno != EINVAL)
        return false;
    // File systems that cannot swap: the file is checked just before the rename.
    if (!isReplaced(to.constData())) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

std::optional<FileIdentity> identityOf(const QString& nativePath)
{
    struct stat st {};
    if (::stat(toFileSystem(nativePath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return identityOfStat(st);
}

QByteArray headDigestOf(const QString& nativePath, qint64 length)
{
    // Non-blocking and checked for a regular file after the open: whatever
    // took the name meanwhile, the read must not hang.
    const int fd = ::open(toFileSystem(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(length, Qt::Uninitialized);
    qint64 done = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (done < length) {
            const ssize_t got = ::read(fd, head.data() + done, size_t(length - done));
            if (got <= 0)
                break;
            done += got;
        }
    }
    ::close(fd);
    if (done != length)
        return {};
    return QCryptographicHash::hash(head, QCryptographicHash::Sha256);
}

RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem)
{
    const QString changed = QStringLiteral("it is not the file that was converted (replaced or changed since)");
    const QByteArray path = toFileSystem(nativePath);
    // A file that is plainly another is not even moved aside: watchers of
    // the folder would see it go and come back.
    struct stat before {};
    if (::lstat(path.constData(), &before) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
    } else if (!S_ISREG(before.st_mode) || identityOfStat(before) != identity) {
        tell(problem, changed);
        return RemoveOutcome::Changed;
    }
    const QFileInfo info(nativePath);
    const QByteArray aside = toFileSystem(
        info.path() + QStringLiteral("/.tapemill-delete-%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                 QChar(u'0')));
    // The random name is free; a plain rename works on every file system.
    if (::rename(path.constData(), aside.constData()) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        tell(problem, errnoText());
        return RemoveOutcome::Failed;
    }
    struct stat st {};
    if (::lstat(aside.constData(), &st) == 0 && S_ISREG(st.st_mode) && identityOfStat(st) == identity) {
        if (::unlink(aside.constData()) == 0)
            return RemoveOutcome::Removed;
        tell(problem, errnoText());
        renameWithoutReplacing(aside, path);
        return RemoveOutcome::Failed;
    }
    if (!renameWithoutReplacing(aside, path)) {
        tell(problem, QStringLiteral("it changed, and it could not be put back; it is kept as %1")
                          .arg(fromFileSystem(aside)));
        return RemoveOutcome::Failed;
    }
    tell(problem, changed);
    return RemoveOutcome::Changed;
}

bool createNewEmptyFile(const QString& nativePath, QString* problem)
{
    const int fd = ::open(toFileSystem(nativePath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        tell(problem, errnoText());
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace tapemill
