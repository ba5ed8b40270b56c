/*
 * Opens folders and files under a Linux path through descriptors, one path component at a time, so
 * that a name swapped between two system calls cannot send an open elsewhere. resolve opens each
 * component O_PATH without following it, and hands links to followLink, which resolves the target
 * from the link's own folder and keeps it only when isTrustedLink accepts the owners. locate
 * splits a path into such a folder descriptor and one plain name; openEntry opens that name
 * relative to the folder, and openRegularFile adds the regular-file check. HeldFolder keeps one
 * folder descriptor under a mutex and gives out duplicates of it for the path it was held for.
 */
#include "FolderAccess.h"

#include "FileSystemName.h"

#include <QList>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tapemill {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

QString errnoText()
{
    // strerror reads errno as it is now, so this must run before any further call can change
    // errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString trimmedFolder(const QString& nativeFolder)
{
    QString folder = nativeFolder;
    // Trailing slashes are cut so that "/rec/" and "/rec" compare equal in HeldFolder::open; size
    // > 1 keeps "/" as it is, and "/rec//" becomes "/rec".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

bool isPlainName(const QByteArray& name)
{
    // Only a single entry of the folder passes: "", ".", ".." or a slash would name something
    // other than one entry of it.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// A link planted by an account leads only to that account's own files.
bool isTrustedLink(uid_t linkOwner, uid_t targetOwner)
{
    return linkOwner == 0 || linkOwner == ::geteuid() || linkOwner == targetOwner;
}

// Declared ahead because resolve and followLink call each other for links within link targets.
OwnedFd resolve(int at, const QByteArray& path, bool followLast, int& linksLeft);

// Follows the link open on `link` (O_PATH), found in the folder `at`.
OwnedFd followLink(int at, int link, const struct stat& linkStat, int& linksLeft)
{
    // One count is shared across the whole walk and every nested target, so the 41st link met
    // anywhere fails with ELOOP.
    if (--linksLeft < 0) {
        errno = ELOOP;
        return {};
    }
    // The buffer holds the size the link reports plus one byte, or PATH_MAX + 1 when st_size gives
    // none; a result that fills the whole buffer may be cut, so it is refused as ENAMETOOLONG.
    QByteArray target(int(linkStat.st_size > 0 ? linkStat.st_size : PATH_MAX) + 1, Qt::Uninitialized);
    // An empty name makes readlinkat read the link that the O_PATH descriptor itself refers to.
    const ssize_t length = ::readlinkat(link, "", target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size()) {
        // A failed read keeps readlinkat's errno; an empty target becomes ENOENT.
        errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
        return {};
    }
    target.truncate(length);
    // A relative target resolves from `at`, the folder the link lies in, an absolute one from the
    // root; a link at the target's own end is followed too.
    OwnedFd resolved = resolve(at, target, true, linksLeft);
    struct stat targetStat {};
    if (!resolved.isOpen() || ::fstat(resolved.get(), &targetStat) != 0)
        return {};
    // The link's owner is compared with the owner of what the whole chain finally leads to, and a
    // refusal is reported as ELOOP.
    if (!isTrustedLink(linkStat.st_uid, targetStat.st_uid)) {
        errno = ELOOP;
        return {};
    }
    return resolved;
}

// Walks the path one component at a time from `at` (or from the root for
// an absolute path), each opened O_PATH without following it; a link is
// followed only where it is trusted. The last component's link is left as
// it is unless followLast.
OwnedFd resolve(int at, const QByteArray& path, bool followLast, int& linksLeft)
{
    // With AT_FDCWD a relative path starts in the working directory; the first opens are O_PATH,
    // so no read permission on them is needed.
    OwnedFd current(::openat(at, path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const QList<QByteArray> parts = path.split('/');
    qsizetype last = parts.size() - 1;
    // Trailing empty and "." parts are skipped so the real last name gets followLast: "/rec/"
    // splits into "", "rec", "" and last becomes 1.
    while (last >= 0 && (parts[last].isEmpty() || parts[last] == "."))
        --last;
    // A failed followLink leaves current closed, which ends the loop and returns it closed with
    // errno set.
    for (qsizetype i = 0; i <= last && current.isOpen(); ++i) {
        const QByteArray& part = parts[i];
        if (part.isEmpty() || part == ".")
            continue;
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so fstat can tell that it
        // is one.
        OwnedFd next(::openat(current.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!next.isOpen() || ::fstat(next.get(), &st) != 0)
            return {};
        // Links in the middle of the path are always followed (under the owner rule); the last
        // only when followLast.
        if (S_ISLNK(st.st_mode) && (i < last || followLast))
            next = followLink(current.get(), next.get(), st, linksLeft);
        current = std::move(next);
    }
    return current;
}

OwnedFd resolveFolder(const QByteArray& path)
{
    int linksLeft = kMaxLinks;
    OwnedFd folder = resolve(AT_FDCWD, path, true, linksLeft);
    struct stat st {};
    // A failed resolve passes through with its own errno; only an open non-folder becomes ENOTDIR.
    if (folder.isOpen() && (::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        errno = ENOTDIR;
        return {};
    }
    return folder;
}

// Checks the descriptor for a regular file and makes its reads blocking
// again, as readers of regular files expect.
OwnedFd requireRegular(OwnedFd fd, const QString& nativePath, QString* problem)
{
    struct stat st {};
    if (!fd.isOpen()) {
        if (problem)
            *problem = QStringLiteral("Cannot open %1: %2").arg(nativePath, errnoText());
        return {};
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (problem)
            *problem = QStringLiteral("%1 is not a regular file").arg(nativePath);
        return {};
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// O_NONBLOCK keeps the open from waiting on a FIFO or device; O_NOCTTY keeps a terminal from
// becoming the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

} // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept
{
    // Without this guard, moving into itself would close the very descriptor it then keeps.
    if (this != &other) {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void OwnedFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

OwnedFd openFolder(const QString& nativeFolder)
{
    return HeldFolder::process().open(nativeFolder);
}

std::optional<FolderEntryRef> locate(const QString& nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf(u'/');
    const QByteArray name = toFileSystem(nativePath.mid(slash + 1));
    // "/rec/a.mpg" gives folder "/rec" and name "a.mpg", "/a.mpg" the folder "/"; a path without a
    // slash or ending in one fails with EINVAL.
    if (slash < 0 || !isPlainName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    OwnedFd folder = openFolder(slash == 0 ? QStringLiteral("/") : nativePath.left(slash));
    if (!folder.isOpen())
        return std::nullopt;
    return FolderEntryRef{std::move(folder), name};
}

OwnedFd openEntry(int folder, const QByteArray& name, int flags, mode_t mode)
{
    open_how how{};
    how.flags = quint64(flags | O_NOFOLLOW | O_CLOEXEC);
    // openat2 refuses a mode unless the flags create a file.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how);
    // Only a kernel without openat2 (ENOSYS) takes the openat path; any other failure returns a
    // closed descriptor with openat2's errno.
    if (fd >= 0 || errno != ENOSYS)
        return OwnedFd(int(fd));
    return OwnedFd(::openat(folder, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

OwnedFd openRegularFile(const QString& nativePath, QString* problem)
{
    const auto entry = locate(nativePath);
    // When locate fails, the closed descriptor makes requireRegular report "Cannot open" with
    // locate's errno.
    return requireRegular(entry ? openEntry(entry->folder.get(), entry->name, kReadFlags) : OwnedFd(), nativePath,
                          problem);
}

HeldFolder& HeldFolder::process()
{
    static HeldFolder folder;
    return folder;
}

std::optional<struct stat> HeldFolder::hold(const QString& nativeFolder)
{
    // The path is resolved before the lock is taken, so a slow walk does not hold up open on other
    // threads; a failure drops any folder held before.
    OwnedFd folder = resolveFolder(toFileSystem(trimmedFolder(nativeFolder)));
    struct stat st {};
    const std::lock_guard lock(m_mutex);
    if (!folder.isOpen() || ::fstat(folder.get(), &st) != 0) {
        m_fd.reset();
        m_path.clear();
        return std::nullopt;
    }
    m_fd = std::move(folder);
    m_path = trimmedFolder(nativeFolder);
    return st;
}

void HeldFolder::release()
{
    const std::lock_guard lock(m_mutex);
    m_fd.reset();
    m_path.clear();
}

OwnedFd HeldFolder::open(const QString& nativeFolder) const
{
    const QString folder = trimmedFolder(nativeFolder);
    {
        const std::lock_guard lock(m_mutex);
        if (m_fd.isOpen() && folder == m_path)
            return OwnedFd(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    }
    // Any other path, or no held folder, is resolved anew outside the lock.
    return resolveFolder(toFileSystem(folder));
}

} // namespace tapemill
