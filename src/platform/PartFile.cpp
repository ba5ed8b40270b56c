/*
 * Writes a file under a hidden, unique name beside its final path, then either names it or removes
 * it. The constructor creates the file exclusively and registers it with the process's
 * PartFileRegistry. commit or commitReplacing flushes it, follows a moved folder, renames it under
 * the registry's lock and syncs the folder through finish. Otherwise discard or the destructor
 * removes it. Every rename and removal goes through the folder descriptor kept in m_folder.
 */
#include "PartFile.h"

#include "Error.h"
#include "FileIdentity.h"
#include "FileSystemName.h"
#include "PartFileRegistry.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

const QString kPrefix = QStringLiteral(".tapemill-");
const QString kSuffix = QStringLiteral(".part");
constexpr int kRandomLength = 6;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// sizeof counts the terminating NUL, hence the minus one, so each of the six characters is one of
// 62.
QByteArray randomPartName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = toFileSystem(kPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name + toFileSystem(kSuffix);
}

// Made exclusively under a free name; only the program's user may read it.
OwnedFd createPartIn(int folder, QByteArray& name)
{
    // Only EEXIST is retried. Any other failure returns at once with errno kept for the caller's
    // message, and 100 collisions in a row return an unopened descriptor.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = randomPartName();
        OwnedFd fd = openEntry(folder, name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd.isOpen() || errno != EEXIST)
            return fd;
    }
    return {};
}

} // namespace

PartFile::PartFile(const QString& finalNativePath) : m_finalPath(finalNativePath)
{
    auto entry = locate(finalNativePath);
    OwnedFd fd = entry ? createPartIn(entry->folder.get(), m_partName) : OwnedFd();
    const auto identity = fd.isOpen() ? identityOfOpen(fd.get()) : std::nullopt;
    // A missing entry leaves the identity empty too, so this throw also keeps entry from being
    // used below while null.
    if (!identity)
        throw Error(QStringLiteral("Cannot create a file beside %1: %2").arg(finalNativePath, errnoText()));
    m_folder = std::move(entry->folder);
    m_finalName = entry->name;
    m_partPath = QFileInfo(finalNativePath).path() + u'/' + fromFileSystem(m_partName);
    // Known to the registry by its identity, so that the program's end removes it.
    if (!PartFileRegistry::process().add(toFileSystem(m_partPath), *identity, fd.get(), m_folder.get())) {
        ::unlinkat(m_folder.get(), m_partName.constData(), 0);
        throw Error(QStringLiteral("Not writing beside %1: the program is ending").arg(finalNativePath));
    }
    m_fd = fd.release();
    ::fchmod(m_fd, 0600); // whatever the umask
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
    // Only the affixes and the length are checked: 10 + 6 + 5 = 21 characters, whatever the middle
    // six are.
    return name.startsWith(kPrefix) && name.endsWith(kSuffix)
           && name.size() == kPrefix.size() + kRandomLength + kSuffix.size();
}

void PartFile::flush()
{
    if (::fsync(m_fd) != 0)
        throw Error(QStringLiteral("Cannot flush %1: %2").arg(m_partPath, errnoText()));
}

// The new name itself is durable only once the folder is synced.
FileIdentity PartFile::finish()
{
    // This is set first, so that if the folder sync or the identity fails below, the destructor
    // does not discard a file that already has its final name.
    m_committed = true;
    const auto identity = identityOfOpen(m_fd);
    const OwnedFd folder(::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync folders.
    if (!folder.isOpen() || (::fsync(folder.get()) != 0 && errno != EINVAL))
        throw Error(QStringLiteral("Cannot flush the folder of %1: %2").arg(m_finalPath, errnoText()));
    if (!identity)
        throw Error(QStringLiteral("Cannot tell which file %1 is: %2").arg(m_finalPath, errnoText()));
    return *identity;
}

// The folder the file was begun in may have been moved meanwhile (a user
// renamed it): the file goes on where that folder went, through its
// descriptor, and is known there by its new path.
void PartFile::followMove()
{
    const QByteArray now = currentPathOf(m_fd);
    const QByteArray before = toFileSystem(m_partPath);
    if (now.isEmpty() || now == before)
        return;
    // The registry looks entries up by path, so name and drop need the new one.
    PartFileRegistry::process().moved(before, now);
    m_partPath = fromFileSystem(now);
    m_finalPath = QFileInfo(m_partPath).path() + u'/' + fromFileSystem(m_finalName);
}

FileIdentity PartFile::commit()
{
    flush();
    followMove();
    // The rename runs under the registry's lock, so removeAllAndClose cannot remove the file
    // halfway through; once the file is named, its entry is forgotten.
    if (!PartFileRegistry::process().name(toFileSystem(m_partPath), [&] {
            return renameWithoutReplacing(m_folder.get(), m_partName, m_finalName);
        })) {
        // EEXIST means the final name is taken. ECANCELED, set once the program is ending, gets
        // the general message.
        if (errno == EEXIST)
            throw Error(QStringLiteral("%1 appeared meanwhile and is left as it is").arg(m_finalPath));
        throw Error(QStringLiteral("Cannot give the output the name %1: %2").arg(m_finalPath, errnoText()));
    }
    return finish();
}

FileIdentity PartFile::commitReplacing(const FileIdentity& replaced)
{
    flush();
    followMove();
    if (!PartFileRegistry::process().name(toFileSystem(m_partPath), [&] {
            return replaceIfSame(m_folder.get(), m_partName, m_finalName, replaced);
        })) {
        if (errno == EEXIST)
            throw Error(QStringLiteral("%1 was replaced meanwhile and is left as it is").arg(m_finalPath));
        throw Error(QStringLiteral("Cannot write %1: %2").arg(m_finalPath, errnoText()));
    }
    return finish();
}

void PartFile::discard() noexcept
{
    // Clearing the path makes any later call, the destructor's included, do nothing.
    if (!m_committed && !m_partPath.isEmpty()) {
        followMove();
        PartFileRegistry::process().drop(toFileSystem(m_partPath));
    }
    m_partPath.clear();
}

} // namespace tapemill
