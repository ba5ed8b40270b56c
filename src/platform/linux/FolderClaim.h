#pragma once

#include <QString>
#include <sys/types.h>

namespace tapemill {

// The recordings folder of one program: an flock on the folder itself, so
// that two programs of two program folders never convert the same
// recordings, and nothing is written into the folder for it. The claim goes
// to a new folder when the settings name another or the folder was replaced,
// and the kernel drops it when the process ends.
class FolderClaim {
public:
    FolderClaim() = default;
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // False while another process holds the folder; a folder that cannot be
    // opened (gone) is nobody's, and true.
    bool claim(const QString& nativeFolder);

private:
    void release();

    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace tapemill
