#include "FileSystemKind.h"

#include "FileSystemName.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace tapemill {

bool isNetworkFolder(const QString& nativeFolder)
{
    struct statfs fs {};
    if (::statfs(toFileSystem(nativeFolder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2 and SMB3
    case 0x65735546: // FUSE (sshfs and the like)
    case 0x00C36400: // Ceph
    case V9FS_MAGIC:
    case AFS_SUPER_MAGIC:
    case CODA_SUPER_MAGIC: return true;
    default: return false;
    }
}

} // namespace tapemill
