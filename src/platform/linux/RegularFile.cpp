#include "RegularFile.h"

#include "Error.h"
#include "FileSystemName.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

RegularFile::RegularFile(const QString& nativePath)
{
    m_fd = ::open(toFileSystem(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        throw Error(QStringLiteral("Cannot open %1: %2").arg(nativePath, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw Error(QStringLiteral("%1 is not a regular file").arg(nativePath));
    }
    // Reads of a regular file never block; later readers expect normal reads.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_identity = identityOfStat(st);
}

RegularFile::~RegularFile()
{
    ::close(m_fd);
}

QString RegularFile::descriptorPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace tapemill
