#include "FolderClaim.h"

#include "FileSystemName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

// A folder this user made and nobody else may write.
OwnedFd openPrivateFolder(const QByteArray& path)
{
    ::mkdir(path.constData(), 0700);
    OwnedFd folder(::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.isOpen() || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder;
}

} // namespace

OwnedFd FolderClaim::privateClaimsFolder()
{
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray runtime = ::geteuid() == 0 ? QByteArray("/run/tapemill") : "/run/user/" + uid + "/tapemill";
    OwnedFd folder = openPrivateFolder(runtime);
    return folder.isOpen() ? std::move(folder) : openPrivateFolder("/tmp/tapemill-" + uid);
}

OwnedFd FolderClaim::claimsFolder() const
{
    return m_claimsFolder.isEmpty() ? privateClaimsFolder() : openPrivateFolder(toFileSystem(m_claimsFolder));
}

bool FolderClaim::claim(const QString& nativeFolder)
{
    // Asked on every tick: the folder is looked at anew each time.
    const auto folder = HeldFolder::process().hold(nativeFolder);
    if (!folder) {
        release();
        return true; // nothing to convert there, nothing to share
    }
    const QByteArray lockName =
        "folder-" + QByteArray::number(quint64(folder->st_dev)) + '-' + QByteArray::number(quint64(folder->st_ino));
    if (m_lock.isOpen() && lockName == m_lockName)
        return true;
    // Without a place of its own, nothing is claimed and nothing refused.
    const OwnedFd claims = claimsFolder();
    OwnedFd lock =
        claims.isOpen() ? openEntry(claims.get(), lockName, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0600) : OwnedFd();
    struct stat st {};
    if (!lock.isOpen() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        release();
        return true;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK; // a file system without locks cannot tell, and is not refused for it
    m_lock = std::move(lock);
    m_lockName = lockName;
    return true;
}

void FolderClaim::release()
{
    m_lock.reset();
    m_lockName.clear();
}

} // namespace tapemill
