/*
 * Gives the program its file operations on Linux. It takes Windows-style paths, which the drive
 * map turns into native ones. listFolder keeps the last read of one folder together with an
 * inotify watch on names coming and going there. While that watch is active and reports no visible
 * change, the kept listing is returned without reading the folder again. Names starting with a dot
 * are left out of list, listFolder and fileExists. Settings files are read through RegularFile
 * with a size limit and replaced through writeFileAtomically.
 */
#include "PosixFiles.h"

#include "AtomicWrite.h"
#include "Error.h"
#include "FileIdentity.h"
#include "FileSystemKind.h"
#include "FileSystemName.h"
#include "FolderAccess.h"
#include "PartFile.h"
#include "PartFileRegistry.h"
#include "RegularFile.h"
#include "WinPath.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

bool isHidden(const QString& name)
{
    return name.startsWith(u'.');
}

} // namespace

PosixFiles::PosixFiles(const DriveMap& drives)
    : m_drives(drives), m_names(IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)
{
}

void PosixFiles::removeAbandonedPartFiles(const QStringList& nativeFolders)
{
    PartFileRegistry::process().removeLeftovers(nativeFolders);
}

bool PosixFiles::liesIn(const QString& nativePath, const QStringList& nativeFolders) const
{
    // Folders are compared by device and inode rather than by path string, so a folder reached by
    // another spelling or through a link still matches. A path whose folder cannot be located or
    // examined lies in none.
    const auto entry = locate(nativePath);
    struct stat folder {};
    if (!entry || ::fstat(entry->folder.get(), &folder) != 0)
        return false;
    return std::any_of(nativeFolders.begin(), nativeFolders.end(), [&](const QString& nativeFolder) {
        const OwnedFd allowed = openFolder(nativeFolder);
        struct stat st {};
        return allowed.isOpen() && ::fstat(allowed.get(), &st) == 0 && st.st_dev == folder.st_dev
               && st.st_ino == folder.st_ino;
    });
}

std::optional<QString> PosixFiles::nativePath(const QString& path) const
{
    return m_drives.toNative(path);
}

QStringList PosixFiles::list(const QString& pattern, ListFilter filter) const
{
    const auto folder = m_drives.toNative(winpath::parentFolder(pattern) + u'\\');
    if (!folder)
        return {};
    const QString namePattern = winpath::fileName(pattern);
    QDir::Filters filters = QDir::Files | QDir::System | QDir::NoDotAndDotDot;
    if (filter == ListFilter::FilesAndFolders)
        filters |= QDir::Dirs;
    QStringList names;
    for (const QString& name : QDir(*folder).entryList(filters, QDir::Unsorted)) {
        // A listed name must not be hidden, must be a valid Windows name and must match the
        // wildcard.
        if (!isHidden(name) && winpath::isWindowsName(name) && winpath::matchesWildcard(name, namePattern))
            names.append(name);
    }
    return names;
}

bool PosixFiles::fileExists(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native || isHidden(winpath::fileName(path)))
        return false;
    struct stat st {};
    // stat follows links, so a link to a file counts and a dangling link does not. Folders never
    // count.
    return ::stat(toFileSystem(*native).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

QString PosixFiles::whyNotReplaceable(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return QStringLiteral("its drive is not mapped");
    // The new contents are written beside the file and take its place: the
    // folder must take new files, and the file must not be read-only.
    for (const QString& needed : {QFileInfo(*native).path(), *native}) {
        if (::access(toFileSystem(needed).constData(), W_OK) != 0)
            return QStringLiteral("%1: %2").arg(needed, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}

// Unlike fileExists, any kind of entry counts here, hidden names and folders included.
bool PosixFiles::entryExists(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    struct stat st {};
    return native && ::stat(toFileSystem(*native).constData(), &st) == 0;
}

FolderListing PosixFiles::listFolder(const QString& folder) const
{
    FolderListing listing;
    const auto native = m_drives.toNative(winpath::join(folder, QString()));
    if (!native)
        return listing;
    // The lock guards m_lastRead, m_reads and the watch state for callers on several threads.
    const std::lock_guard lock(m_lastReadMutex);
    if (unchangedSinceLastRead(*native))
        return m_lastRead.listing;
    // The watch moves to this folder before the read. A name that comes during the read then shows
    // up as an event on the next call.
    if (!m_names.active() || m_watchedFolder != *native)
        watchBeforeReading(*native);
    const QByteArray path = toFileSystem(*native);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), &::closedir);
    if (!dir)
        return listing;
    ++m_reads;
    // The names and kinds as the file system gives them, made into strings
    // only when they differ from the last read of the folder: between two
    // ticks they mostly do not.
    QByteArray raw;
    raw.reserve(m_lastRead.raw.size());
    bool hasLinks = false;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue; // hidden, "." and ".." among them
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems give DT_UNKNOWN for every entry, and links give DT_LNK. fstatat with
        // no flags follows a link, so a link to a folder lists as a folder and a dangling link as
        // a file.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            // The target of a link can change with no event in this folder. A listing that holds
            // links is therefore never served from the kept read.
            hasLinks = hasLinks || entry->d_type == DT_LNK;
        }
        // Each entry is a kind byte, the name and a NUL. A folder "a" and a file "b.wav" give
        // "da\0fb.wav\0".
        raw.append(isFolder ? 'd' : 'f').append(entry->d_name).append('\0');
    }
    const bool watched = m_names.active() && m_watchedFolder == *native;
    // Identical bytes reuse the kept listing and its strings; only the watch and link flags are
    // refreshed.
    if (*native == m_lastRead.listing.nativeFolder && raw == m_lastRead.raw) {
        m_lastRead.watched = watched;
        m_lastRead.hasLinks = hasLinks;
        return m_lastRead.listing;
    }
    listing.nativeFolder = *native;
    // at always points at a kind byte, and the name runs up to the next NUL. In "da\0fb.wav\0", at
    // 0 finds end 2 and the name "a"; at 3 finds end 9 and the name "b.wav".
    for (qsizetype at = 0; at < raw.size();) {
        const qsizetype end = raw.indexOf('\0', at + 1);
        listing.entries.append(
            FolderEntry{fromFileSystem(QByteArrayView(raw.constData() + at + 1, end - at - 1)), raw[at] == 'd'});
        at = end + 1;
    }
    m_lastRead = LastRead{raw, listing, watched, hasLinks};
    return listing;
}

// The watch on the folder saw no name come or go since the last read, and
// lost no event.
bool PosixFiles::unchangedSinceLastRead(const QString& nativeFolder) const
{
    if (!m_names.active() || m_watchedFolder != nativeFolder)
        return false;
    bool changed = false;
    // Draining consumes the events, so each one is counted once. drain's result, kept in whole,
    // must be true for the kept listing to stand.
    const bool whole = m_names.drain([&](const FolderWatch::Event& event) {
        // Hidden entries (the program's part files among them) are not listed.
        changed = changed || !event.name.startsWith(u'.');
    });
    // The kept read must itself have been made under this watch and hold no links. Otherwise a
    // change before the watch began, or behind a link, could go unseen.
    return whole && !changed && m_lastRead.watched && !m_lastRead.hasLinks
           && m_lastRead.listing.nativeFolder == nativeFolder;
}

// The watch starts before the read, so that a change during the read is
// seen by the next call. Network file systems are read every time: a local
// watch does not see another machine's changes.
void PosixFiles::watchBeforeReading(const QString& nativeFolder) const
{
    m_watchedFolder = nativeFolder;
    // A stopped watch leaves active() false. A network folder is then read in full on every call.
    if (isNetworkFolder(nativeFolder) || !m_names.start(nativeFolder))
        m_names.stop();
}

quint64 PosixFiles::folderReads() const
{
    const std::lock_guard lock(m_lastReadMutex);
    return m_reads;
}

ProbeResult PosixFiles::openShared(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return ProbeResult::NotFound;
    const auto entry = locate(*native);
    // O_NONBLOCK keeps the open from waiting on a fifo under that name. ENOENT gives NotFound, any
    // other error Failed, and anything opened that is not a regular file also gives Failed.
    const OwnedFd fd =
        entry ? openEntry(entry->folder.get(), entry->name, O_RDONLY | O_NONBLOCK | O_NOCTTY) : OwnedFd();
    if (!fd.isOpen())
        return errno == ENOENT ? ProbeResult::NotFound : ProbeResult::Failed;
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) ? ProbeResult::Opened : ProbeResult::Failed;
}

std::optional<qint64> PosixFiles::fileSize(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    const auto identity = native ? identityOf(*native) : std::nullopt;
    return identity ? std::optional(identity->size) : std::nullopt;
}

std::optional<FileIdentity> PosixFiles::identify(const QString& nativePath) const
{
    return identityOf(nativePath);
}

bool PosixFiles::somethingAt(const QString& nativePath) const
{
    const auto entry = locate(nativePath);
    // With an error other than ENOENT, the entry counts as present, so nothing is created over it.
    if (!entry)
        return errno != ENOENT; // what cannot be looked at may be in the way
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a dangling link still count as something there.
    return ::fstatat(entry->folder.get(), entry->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PosixFiles::createNewEmpty(const QString& nativePath, const FileIdentity& source, QString* problem)
{
    return createNewEmptyFile(nativePath, source, problem);
}

RemoveOutcome PosixFiles::removeIfSame(const QString& nativePath, const FileIdentity& identity, QString* problem)
{
    return tapemill::removeIfSame(nativePath, identity, problem);
}

bool PosixFiles::remove(const QString& path)
{
    const auto native = m_drives.toNative(path);
    return native && ::unlink(toFileSystem(*native).constData()) == 0;
}

QByteArray PosixFiles::readAll(const QString& path) const
{
    const RegularFile regular(m_drives.requireNative(path));
    // The size is checked before reading, and the read asks for one byte past the limit. A file
    // that grows after the check is caught without reading it all.
    if (regular.identity().size > kMaxReadBytes)
        throw Error(QStringLiteral("%1 is %2 bytes, more than the %3 bytes a settings or session file may have")
                        .arg(path, QString::number(regular.identity().size), QString::number(kMaxReadBytes)));
    QFile file;
    // DontCloseHandle leaves the descriptor to regular, which still owns it.
    if (!file.open(regular.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.read(kMaxReadBytes + 1); // a file that grew meanwhile is read no further
    if (bytes.size() > kMaxReadBytes)
        throw Error(QStringLiteral("%1 grew past %2 bytes while it was read").arg(path, QString::number(kMaxReadBytes)));
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

void PosixFiles::replaceContents(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(m_drives.requireNative(path), bytes);
}

std::unique_ptr<QFile> PosixFiles::openForReading(const QString& path, const FileIdentity& expected) const
{
    const RegularFile regular(m_drives.requireNative(path), expected);
    // The duplicate is this QFile's own descriptor, with close-on-exec, and it outlives regular.
    // AutoCloseHandle hands it to the QFile.
    const int fd = ::fcntl(regular.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    }
    return file;
}

} // namespace tapemill
