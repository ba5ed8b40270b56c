/*
 * Counts this process's open regular files by device and inode, by walking /proc/self/fd and
 * calling fstat on each descriptor. Descriptors opened only as paths, and anything that is not a
 * regular file, are left out.
 */
#include "OwnDescriptors.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace tapemill {

QHash<FileKey, int> ownOpenFiles()
{
    QHash<FileKey, int> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc/self/fd"), &::closedir);
    if (!dir)
        return files;
    const int listing = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Names that are not plain numbers, such as "." and "..", are skipped. So is the
        // descriptor the listing itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == listing)
            continue;
        struct stat st {};
        const int flags = ::fcntl(int(fd), F_GETFL);
        // A handle that is only a path raised no open event.
        if (flags < 0 || (flags & O_PATH) || ::fstat(int(fd), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Two descriptors on one file count 2.
        ++files[FileKey(st.st_dev, st.st_ino)];
    }
    return files;
}

} // namespace tapemill
