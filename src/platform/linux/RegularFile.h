#pragma once

#include "FileIdentity.h"

#include <QString>

namespace tapemill {

// A file opened for reading only when it is a regular file. The open never
// blocks, so a FIFO or a device under a movie file's name is refused instead
// of hanging the reader; the file stays open, so that a library that opens
// files by name reaches exactly this one through descriptorPath().
class RegularFile {
public:
    // Throws tapemill::Error when the path cannot be opened or is no regular file.
    explicit RegularFile(const QString& nativePath);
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
