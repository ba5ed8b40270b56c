#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tapemill {

// The outcome of opening a file as a probe.
enum class ProbeResult {
    Opened,
    NotFound,
    Failed,
};

// One entry of a folder as the file system names it.
struct FolderEntry {
    QString name;
    bool isFolder = false;
};

// A folder read once: its Linux path and its entries, hidden ones left out.
// An empty native folder means it could not be read.
struct FolderListing {
    QString nativeFolder;
    QList<FolderEntry> entries;
};

enum class ListFilter {
    Files,           // normal files only, as a plain directory listing gives them
    FilesAndFolders, // folders as well, as a listing with the directory attribute
};

// Files addressed by Windows paths. Operations that the program treats as
// tests answer with a value; file work that can fail throws tapemill::Error.
class Files {
public:
    virtual ~Files() = default;

    // The names in the pattern's folder that match its last component
    // ("D:\Rec\*.mpg"), without regard to case. Hidden entries and names that
    // Windows cannot hold are left out.
    virtual QStringList list(const QString& pattern, ListFilter filter) const = 0;

    // A normal (not hidden) file exists at the path.
    virtual bool fileExists(const QString& path) const = 0;
    // A file or a folder, hidden ones included, exists at the path.
    virtual bool entryExists(const QString& path) const = 0;

    // Reads the folder once, in the order of the file system. The entries of
    // a folder that has not changed since the last read are that read's.
    virtual FolderListing listFolder(const QString& folder) const = 0;

    // Opens an existing regular file for reading without restricting other
    // processes (a link at its name is no file), closes it again.
    virtual ProbeResult openShared(const QString& path) const = 0;

    // The size of the regular file at the path; nothing for anything else.
    virtual std::optional<qint64> fileSize(const QString& path) const = 0;
    // The identity of the regular file at a Linux path; nothing for anything
    // else, a link at the name included.
    virtual std::optional<FileIdentity> identify(const QString& nativePath) const = 0;
    // Anything (a file, a folder, a link) is at the Linux path, exactly as spelt.
    virtual bool somethingAt(const QString& nativePath) const = 0;

    // Creates a new empty file at a Linux path, no more readable than the
    // source it stands for; an existing file is never touched. False with
    // the reason when it cannot be made.
    virtual bool createNewEmpty(const QString& nativePath, const FileIdentity& source, QString* problem) = 0;
    virtual bool remove(const QString& path) = 0;
    // Deletes the file at a Linux path only while it is that identity.
    virtual RemoveOutcome removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem) = 0;

    // Reads a regular file of at most kMaxReadBytes (settings, sessions and
    // the registry store are a few kilobytes); anything else (a larger file,
    // a FIFO, a device) is refused without reading or waiting for it.
    static constexpr qint64 kMaxReadBytes = 1024 * 1024;
    virtual QByteArray readAll(const QString& path) const = 0;
    // Why the file's contents cannot be replaced by this process (the file
    // or its folder may not be written); empty when they can.
    virtual QString whyNotReplaceable(const QString& path) const = 0;
    // Replaces the file's contents through a temporary file in the same
    // folder, so that the old contents stay whole until the new are complete.
    // A read-only file is refused.
    virtual void replaceContents(const QString& path, const QByteArray& bytes) = 0;

    // An opened file for chunked copies, proved to be the file of that
    // identity; throws when the open fails or it is another.
    virtual std::unique_ptr<QFile> openForReading(const QString& path, const FileIdentity& expected) const = 0;

    // Removes the part files that earlier runs of the program made and left
    // (killed before they could), by their identity, in those folders only.
    virtual void removeAbandonedPartFiles(const QStringList& nativeFolders) = 0;
    // The file at the Linux path lies in one of the folders: its folder, as
    // opened, is one of them.
    virtual bool liesIn(const QString& nativePath, const QStringList& nativeFolders) const = 0;

    // The Linux path of a Windows path, or nullopt when its drive is unmapped.
    virtual std::optional<QString> nativePath(const QString& path) const = 0;
};

} // namespace tapemill
