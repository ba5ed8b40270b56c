#include "FolderClaim.h"

#include "FileSystemName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

FolderClaim::~FolderClaim()
{
    release();
}

bool FolderClaim::claim(const QString& nativeFolder)
{
    // Asked on every tick: while the folder is the one held, a look is enough.
    const QByteArray path = toFileSystem(nativeFolder);
    struct stat now {};
    if (m_fd >= 0 && ::stat(path.constData(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_inode)
        return true;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return true; // nothing to convert there, nothing to share
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held; // a file system without locks cannot tell, and is not refused for it
    }
    release();
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void FolderClaim::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace tapemill
