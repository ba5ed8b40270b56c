#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace tapemill {

// Which file a path named when it was looked at: the same inode with the
// same size and modification time is the same recording, unchanged.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    // The file system's own identity (its UUID, or statfs' f_fsid where
    // that is not the device number): a disk that comes back under another
    // device number is still the same. 0 where it cannot be told.
    quint64 volume = 0;
    // Who may read it; not part of which file it is.
    quint32 mode = 0;
    quint32 group = 0;

    // The same file, whatever became of its bytes: the same inode of the
    // same file system, told by the device where a volume is unknown.
    bool isSameFileAs(const FileIdentity& other) const
    {
        return inode == other.inode && (volume && other.volume ? volume == other.volume : device == other.device);
    }
    bool operator==(const FileIdentity& other) const
    {
        return isSameFileAs(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// The identity in a stat, without the volume, which needs the file itself.
FileIdentity identityOfStat(const struct stat& st);
// The identity of the regular file open on the descriptor (O_PATH will do);
// nothing for anything else.
std::optional<FileIdentity> identityOfOpen(int fd);
// The same for an entry of the folder, looked at without following a link.
std::optional<FileIdentity> identityAt(int folder, const QByteArray& name);

// The identity of the regular file at a Linux path, looked at without
// following a link at its name or opening it; nothing for anything else.
std::optional<FileIdentity> identityOf(const QString& nativePath);

// A digest of the first `length` bytes of the regular file at a Linux path:
// they stay as they are while a recording grows, and tell it from another
// file that took its name (and perhaps its inode). Empty when the file
// cannot be read or is shorter. Opened as openRegularFile does.
QByteArray headDigestOf(const QString& nativePath, qint64 length);

enum class RemoveOutcome {
    Removed,
    Gone,    // nothing was there
    Changed, // the path names another file, or the file changed: left alone
    Held,    // a writer may still hold it: kept until that can be ruled out
    Failed,
};

// Deletes the file only while the path still names that identity. The file
// is first moved aside under a hidden name, so that no other file can take
// the path between the check and the deletion; a file that turns out to be
// another is put back. Everything happens in the folder's descriptor.
RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem = nullptr);

// Renames an entry of the folder onto a name that must not exist yet; false
// with errno set when something is there or the rename fails.
bool renameWithoutReplacing(int folder, const QByteArray& from, const QByteArray& to);

// Puts the entry `from` in the place of `to`, but only while `to` still
// names the file of that identity: the two are swapped, and swapped back
// when the file taken out is another. False with errno set when the swap
// fails, and EEXIST when another file is at `to`.
bool replaceIfSame(int folder, const QByteArray& from, const QByteArray& to, const FileIdentity& replaced);

// Gives the file open on the descriptor, which this process made from the
// source, the source's access and never more: group and others read and
// write it as they do the source (the group only where the file can have
// the source's group), the program's user reads and writes it.
void giveAccessOf(int fd, const FileIdentity& source);

// Creates an empty file that did not exist, with the access of the source
// (giveAccessOf); never touches an existing one.
bool createNewEmptyFile(const QString& nativePath, const FileIdentity& source, QString* problem = nullptr);

} // namespace tapemill
