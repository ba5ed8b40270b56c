#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace tapemill {

// A file descriptor, closed with its owner.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset();

private:
    int m_fd = -1;
};

// A folder that an account the program must not trust may write into (a
// recorder's) can have any name in it swapped for a link, a FIFO or another
// file between two system calls. So every file of such a folder is reached
// through a descriptor of the folder and a name that is one entry of it,
// opened without following a link and without waiting on a FIFO or device.
//
// The path of the folder itself may hold links (a drive letter's link,
// /home on another disk): one is followed only where root, this process's
// user or the owner of what it points to owns it, so that a link an account
// plants leads to nothing but that account's own files (the rule the
// kernel's protected_symlinks applies to sticky folders).

// Opens the folder at a Linux path (O_PATH). Without a descriptor, errno
// says why: ELOOP for a link of another account.
OwnedFd openFolder(const QString& nativeFolder);

// A path split into its folder, opened as openFolder does, and the entry's
// name in it. Nothing, with errno set, when the folder cannot be opened or
// the last component is no plain name ("", ".", "..").
struct FolderEntryRef {
    OwnedFd folder;
    QByteArray name;
};
std::optional<FolderEntryRef> locate(const QString& nativePath);

// Opens the entry of the folder without following a link at its name:
// openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or O_NOFOLLOW where
// the kernel has no openat2. Close-on-exec.
OwnedFd openEntry(int folder, const QByteArray& name, int flags, mode_t mode = 0);

// Opens a regular file for reading: the folder as openFolder does, the name
// without following a link, non-blocking, checked with fstat before anything
// is read. Nothing, with the reason, for anything else.
OwnedFd openRegularFile(const QString& nativePath, QString* problem);

// The recordings folder, held open from one look at it to the next: every
// file in it is opened, made, renamed and deleted relative to this one
// descriptor, so that a folder put in its place between two system calls
// changes nothing until the next look takes the new one up.
class HeldFolder {
public:
    // The one of this process, which every open of a file consults.
    static HeldFolder& process();

    // Opens the folder anew and holds it in place of any held before; its
    // stat, or nothing (and nothing held) when it cannot be opened.
    std::optional<struct stat> hold(const QString& nativeFolder);
    void release();
    // The held folder's descriptor when the path names it, else the folder
    // opened anew.
    OwnedFd open(const QString& nativeFolder) const;

private:
    mutable std::mutex m_mutex;
    QString m_path;
    OwnedFd m_fd;
};

} // namespace tapemill
