#include "PartFile.h"

#include "Error.h"
#include "FileIdentity.h"
#include "FileSystemName.h"
#include "PartFileRegistry.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

const QString kPrefix = QStringLiteral(".tapemill-");
const QString kSuffix = QStringLiteral(".part");

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(toFileSystem(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot flush the folder %1: %2").arg(folder, errnoText()));
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync folders
    const QString problem = errnoText();
    ::close(fd);
    if (!synced)
        throw Error(QStringLiteral("Cannot flush the folder %1: %2").arg(folder, problem));
}

} // namespace

PartFile::PartFile(const QString& finalNativePath) : m_finalPath(finalNativePath)
{
    QByteArray name = toFileSystem(QFileInfo(finalNativePath).path() + u'/' + kPrefix) + "XXXXXX"
        + toFileSystem(kSuffix);
    m_fd = ::mkostemps(name.data(), int(kSuffix.size()), O_CLOEXEC);
    if (m_fd < 0)
        throw Error(QStringLiteral("Cannot create a file beside %1: %2").arg(finalNativePath, errnoText()));
    struct stat st {};
    // Known to the registry by its identity, so that the program's end removes it.
    if (::fstat(m_fd, &st) != 0 || !PartFileRegistry::process().add(name, st.st_dev, st.st_ino, m_fd)) {
        ::unlink(name.constData());
        ::close(m_fd);
        throw Error(QStringLiteral("Not writing beside %1: the program is ending").arg(finalNativePath));
    }
    m_partPath = fromFileSystem(name);
    ::fchmod(m_fd, 0644);
    ::flock(m_fd, LOCK_EX | LOCK_NB);
}

PartFile::~PartFile()
{
    if (!m_committed)
        discard();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PartFile::isPartFileName(const QString& name)
{
    return name.startsWith(kPrefix) && name.endsWith(kSuffix) && name.size() == kPrefix.size() + 6 + kSuffix.size();
}

void PartFile::flush()
{
    if (::fsync(m_fd) != 0)
        throw Error(QStringLiteral("Cannot flush %1: %2").arg(m_partPath, errnoText()));
}

// The new name itself is durable only once the folder is synced.
void PartFile::finish()
{
    m_committed = true;
    syncFolder(QFileInfo(m_finalPath).path());
}

// The folder the file was begun in may have been moved or replaced by now
// (a user renamed it, a new one took its name): the file goes on where that
// folder went, and nothing is written into a folder put in its place.
void PartFile::followMove()
{
    const QByteArray now = currentPathOf(m_fd);
    const QByteArray before = toFileSystem(m_partPath);
    if (now.isEmpty() || now == before)
        return;
    PartFileRegistry::process().moved(before, now);
    m_partPath = fromFileSystem(now);
    m_finalPath = QFileInfo(m_partPath).path() + u'/' + QFileInfo(m_finalPath).fileName();
}

void PartFile::commit()
{
    flush();
    followMove();
    const QByteArray part = toFileSystem(m_partPath);
    if (!PartFileRegistry::process().name(
            part, [&] { return renameWithoutReplacing(part, toFileSystem(m_finalPath)); })) {
        if (errno == EEXIST)
            throw Error(QStringLiteral("%1 appeared meanwhile and is left as it is").arg(m_finalPath));
        throw Error(QStringLiteral("Cannot give the output the name %1: %2").arg(m_finalPath, errnoText()));
    }
    finish();
}

void PartFile::commitReplacing(const FileIdentity& replaced)
{
    flush();
    followMove();
    const QByteArray part = toFileSystem(m_partPath);
    if (!PartFileRegistry::process().name(
            part, [&] { return replaceIfSame(part, toFileSystem(m_finalPath), replaced); })) {
        if (errno == EEXIST)
            throw Error(QStringLiteral("%1 was replaced meanwhile and is left as it is").arg(m_finalPath));
        throw Error(QStringLiteral("Cannot write %1: %2").arg(m_finalPath, errnoText()));
    }
    finish();
}

void PartFile::discard() noexcept
{
    if (!m_committed && !m_partPath.isEmpty()) {
        followMove();
        PartFileRegistry::process().drop(toFileSystem(m_partPath));
    }
    m_partPath.clear();
}


} // namespace tapemill
