#include "FileIdentity.h"

#include "FileSystemName.h"
#include "FolderAccess.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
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

// The kernel's own encoding of a device number, which file systems that
// have no identity of their own (vfat, exfat, xfs) give as f_fsid.
quint64 encodedDevice(dev_t device)
{
    const quint64 deviceMajor = major(device);
    const quint64 deviceMinor = minor(device);
    return (deviceMinor & 0xff) | (deviceMajor << 8) | ((deviceMinor & ~quint64(0xff)) << 12);
}

// The UUID under which udev names the block device, as a number; 0 where
// udev names none.
quint64 uuidVolumeOf(dev_t device)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/dev/disk/by-uuid"), &::closedir);
    if (!dir)
        return 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat st {};
        if (entry->d_name[0] == '.' || ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0 || !S_ISBLK(st.st_mode)
            || st.st_rdev != device)
            continue;
        const QByteArray digest = QCryptographicHash::hash(entry->d_name, QCryptographicHash::Sha256);
        return qFromLittleEndian<quint64>(digest.constData()) | 1;
    }
    return 0;
}

quint64 volumeOf(int fd, dev_t device)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0) {
        const quint64 fsid = (quint64(quint32(fs.f_fsid.__val[1])) << 32) | quint32(fs.f_fsid.__val[0]);
        if (fsid != 0 && fsid != encodedDevice(device))
            return fsid;
    }
    return uuidVolumeOf(device);
}

} // namespace

FileIdentity identityOfStat(const struct stat& st)
{
    return FileIdentity{quint64(st.st_dev),
                        quint64(st.st_ino),
                        qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                        0,
                        quint32(st.st_mode & 07777),
                        quint32(st.st_gid)};
}

std::optional<FileIdentity> identityOfOpen(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileIdentity identity = identityOfStat(st);
    identity.volume = volumeOf(fd, st.st_dev);
    return identity;
}

std::optional<FileIdentity> identityAt(int folder, const QByteArray& name)
{
    const OwnedFd entry = openEntry(folder, name, O_PATH);
    return entry.isOpen() ? identityOfOpen(entry.get()) : std::nullopt;
}

std::optional<FileIdentity> identityOf(const QString& nativePath)
{
    const auto entry = locate(nativePath);
    return entry ? identityAt(entry->folder.get(), entry->name) : std::nullopt;
}

bool renameWithoutReplacing(int folder, const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) == 0) {
        ::unlinkat(folder, from.constData(), 0);
        return true;
    }
    return false;
}

bool replaceIfSame(int folder, const QByteArray& from, const QByteArray& to, const FileIdentity& replaced)
{
    const auto isReplaced = [&](const QByteArray& name) {
        const auto identity = identityAt(folder, name);
        return identity && identity->isSameFileAs(replaced);
    };
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_EXCHANGE) == 0) {
        // `from` now names what was at `to`.
        if (isReplaced(from)) {
            ::unlinkat(folder, from.constData(), 0);
            return true;
        }
        ::renameat2(folder, from.constData(), folder, to.constData(), RENAME_EXCHANGE);
        errno = EEXIST;
        return false;
    }
    if (errno != EINVAL)
        return false;
    // File systems that cannot swap: the file is checked just before the rename.
    if (!isReplaced(to)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0;
}

QByteArray headDigestOf(const QString& nativePath, qint64 length)
{
    const OwnedFd fd = openRegularFile(nativePath, nullptr);
    if (!fd.isOpen())
        return {};
    QByteArray head(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd.get(), head.data() + done, size_t(length - done));
        if (got <= 0)
            break;
        done += got;
    }
    if (done != length)
        return {};
    return QCryptographicHash::hash(head, QCryptographicHash::Sha256);
}

RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem)
{
    const QString changed = QStringLiteral("it is not the file that was converted (replaced or changed since)");
    const auto entry = locate(nativePath);
    if (!entry) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        if (errno == ELOOP) { // the folder is another now, reached through a link that is not followed
            tell(problem, changed);
            return RemoveOutcome::Changed;
        }
        tell(problem, errnoText());
        return RemoveOutcome::Failed;
    }
    const int folder = entry->folder.get();
    // A file that is plainly another is not even moved aside: watchers of
    // the folder would see it go and come back.
    struct stat before {};
    if (::fstatat(folder, entry->name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
    } else if (identityAt(folder, entry->name) != identity) {
        tell(problem, changed);
        return RemoveOutcome::Changed;
    }
    const QByteArray aside =
        ".tapemill-delete-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    // The random name is free; a plain rename works on every file system.
    if (::renameat(folder, entry->name.constData(), folder, aside.constData()) != 0) {
        if (errno == ENOENT)
            return RemoveOutcome::Gone;
        tell(problem, errnoText());
        return RemoveOutcome::Failed;
    }
    if (identityAt(folder, aside) == identity) {
        if (::unlinkat(folder, aside.constData(), 0) == 0)
            return RemoveOutcome::Removed;
        tell(problem, errnoText());
        renameWithoutReplacing(folder, aside, entry->name);
        return RemoveOutcome::Failed;
    }
    if (!renameWithoutReplacing(folder, aside, entry->name)) {
        tell(problem, QStringLiteral("it changed, and it could not be put back; it is kept as %1")
                          .arg(fromFileSystem(aside)));
        return RemoveOutcome::Failed;
    }
    tell(problem, changed);
    return RemoveOutcome::Changed;
}

void giveAccessOf(int fd, const FileIdentity& source)
{
    constexpr mode_t kOthersMayHave = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    mode_t mode = S_IRUSR | S_IWUSR | (mode_t(source.mode) & kOthersMayHave);
    struct stat st {};
    // The file's group is this process's (or the folder's): its members are
    // not the source's, unless the file can have the source's group.
    if ((mode & (S_IRGRP | S_IWGRP)) != 0 && (::fstat(fd, &st) != 0 || st.st_gid != source.group)
        && ::fchown(fd, uid_t(-1), gid_t(source.group)) != 0)
        mode &= ~(S_IRGRP | S_IWGRP);
    ::fchmod(fd, mode); // a file system without permissions (a card's vfat) keeps its own
}

bool createNewEmptyFile(const QString& nativePath, const FileIdentity& source, QString* problem)
{
    const auto entry = locate(nativePath);
    const OwnedFd fd =
        entry ? openEntry(entry->folder.get(), entry->name, O_WRONLY | O_CREAT | O_EXCL, 0600) : OwnedFd();
    if (!fd.isOpen()) {
        tell(problem, errnoText());
        return false;
    }
    giveAccessOf(fd.get(), source);
    return true;
}

} // namespace tapemill
