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

    bool operator==(const FileIdentity&) const = default;
    // The same file (device and inode), whatever became of its bytes.
    bool isSameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

FileIdentity identityOfStat(const struct stat& st);

// The identity of the regular file at a Linux path; nothing for anything else.
std::optional<FileIdentity> identityOf(const QString& nativePath);

// A digest of the first `length` bytes of the regular file at a Linux path:
// they stay as they are while a recording grows, and tell it from another
// file that took its name (and perhaps its inode). Empty when the file
// cannot be read or is shorter.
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
// another is put back.
RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem = nullptr);

// Renames a Linux path onto a name that must not exist yet; false with errno
// set when something is there or the rename fails.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to);

// Puts the file at `from` in the place of the file at `to`, but only while
// `to` still names the file of that identity (device and inode): the two are
// swapped, and swapped back when the file taken out is another. False with
// errno set when the swap fails, and EEXIST when another file is at `to`.
bool replaceIfSame(const QByteArray& from, const QByteArray& to, const FileIdentity& replaced);

// Creates an empty file that did not exist; never touches an existing one.
bool createNewEmptyFile(const QString& nativePath, QString* problem = nullptr);

} // namespace tapemill
