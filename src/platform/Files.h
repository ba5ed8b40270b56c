#pragma once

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

    // Opens an existing file without restricting other processes, closes it again.
    virtual ProbeResult openShared(const QString& path) const = 0;
    // Opens an existing file while denying other processes write access;
    // fails while any other process holds it open for writing.
    virtual ProbeResult openDenyingWriters(const QString& path) const = 0;

    virtual std::optional<qint64> fileSize(const QString& path) const = 0;

    // Creates the file empty, or cuts an existing one to length 0.
    virtual bool createEmpty(const QString& path) = 0;
    virtual bool remove(const QString& path) = 0;
    virtual void rename(const QString& from, const QString& to) = 0;

    virtual QByteArray readAll(const QString& path) const = 0;
    // Replaces the file's contents through a temporary file in the same
    // folder, so that the old contents stay whole until the new are complete.
    // A read-only file is refused.
    virtual void replaceContents(const QString& path, const QByteArray& bytes) = 0;

    // Opened files for chunked copies; they throw when the open fails.
    virtual std::unique_ptr<QFile> openForReading(const QString& path) const = 0;
    virtual std::unique_ptr<QFile> createForWriting(const QString& path) = 0;

    // The Linux path of a Windows path, or nullopt when its drive is unmapped.
    virtual std::optional<QString> nativePath(const QString& path) const = 0;
};

} // namespace tapemill
