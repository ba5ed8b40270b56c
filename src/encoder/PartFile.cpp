/*
 * Writes an output under a hidden name beside it and then moves it into place. The constructor
 * derives the part path, commit syncs the part file, renames it over the output and syncs the
 * folder, and discard unlinks it. Failures throw Error with strerror(errno), so errno must still
 * hold the failing call's value when failure is built.
 */
#include "PartFile.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tapemill {

namespace {

Error failure(const QString& what, const QString& path)
{
    return Error(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

void syncPath(const QString& path, int flags, const QString& what)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        throw failure(what, path);
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, and keeping fsync's value lets failure report why the sync itself
    // failed.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    if (!synced)
        throw failure(what, path);
}

} // namespace

PartFile::PartFile(const QString& outputPath) : m_outputPath(outputPath), m_partPath(partPathOf(outputPath))
{
}

QString PartFile::partPathOf(const QString& outputPath)
{
    const QFileInfo info(outputPath);
    // For /rec/news.wmv this gives /rec/.news.wmv.tapemill-part. It lies in the output's own
    // folder, so the rename in commit stays within one file system.
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tapemill-part");
}

void PartFile::commit()
{
    // The contents must reach the disk before the rename, or a crash could leave the output's name
    // on an incomplete file.
    syncPath(m_partPath, 0, QStringLiteral("Cannot flush"));
    if (::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_outputPath).constData()) != 0)
        throw failure(QStringLiteral("Cannot rename the output to"), m_outputPath);
    // The new name itself is durable only once the folder is synced.
    syncPath(QFileInfo(m_outputPath).path(), O_DIRECTORY, QStringLiteral("Cannot flush the folder"));
}

void PartFile::discard() noexcept
{
    ::unlink(QFile::encodeName(m_partPath).constData());
}

} // namespace tapemill
