#pragma once

#include "FileIdentity.h"

#include <QString>

namespace tapemill {

// A file opened for reading only when it is a regular file, as
// openRegularFile (FolderAccess.h) opens it: through its folder's
// descriptor, without following a link at its name and without waiting on a
// FIFO or a device. The file stays open, so that a library that opens files
// by name reaches exactly this one through descriptorPath().
class RegularFile {
public:
    // Throws tapemill::Error when the path cannot be opened or is no regular file.
    explicit RegularFile(const QString& nativePath);
    // The same, and also when it is no longer the file of that identity.
    RegularFile(const QString& nativePath, const FileIdentity& expected);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int handle() const { return m_fd; }
    QString descriptorPath() const;
    const FileIdentity& identity() const { return m_identity; }

private:
    int m_fd = -1;
    FileIdentity m_identity;
};

} // namespace tapemill
