/*
 * Opens a path as a regular file, keeps its descriptor for the object's whole life, and can refuse
 * it when its identity differs from an expected one.
 */
#include "RegularFile.h"

#include "Error.h"
#include "FolderAccess.h"

#include <unistd.h>

namespace tapemill {

RegularFile::RegularFile(const QString& nativePath)
{
    QString problem;
    OwnedFd fd = openRegularFile(nativePath, &problem);
    const auto identity = fd.isOpen() ? identityOfOpen(fd.get()) : std::nullopt;
    // A failed open keeps the message from openRegularFile; a file that opened but gave no
    // identity gets the generic one.
    if (!identity)
        throw Error(problem.isEmpty() ? QStringLiteral("%1 is not a regular file").arg(nativePath) : problem);
    m_identity = *identity;
    m_fd = fd.release();
}

RegularFile::RegularFile(const QString& nativePath, const FileIdentity& expected) : RegularFile(nativePath)
{
    // Constructed by the delegated constructor: the destructor closes the file.
    if (m_identity != expected)
        throw Error(QStringLiteral("%1 is no longer the file it was (replaced or changed since)").arg(nativePath));
}

RegularFile::~RegularFile()
{
    ::close(m_fd);
}

QString RegularFile::descriptorPath() const
{
    // Descriptor 7 gives /proc/self/fd/7.
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace tapemill
