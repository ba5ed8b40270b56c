/*
 * Implements the Files operations for Windows-style paths by mapping each one through the DriveMap
 * to a native path, then acting on it with POSIX calls and Qt's file classes. A path no drive
 * holds gives an empty, false or NotFound result in the query methods, and an Error in those that
 * go through requireNative. Names beginning with a dot count as hidden, which keeps part files out
 * of listings and existence checks.
 */
#include "PosixFiles.h"

#include "AtomicWrite.h"
#include "Error.h"
#include "WinPath.h"
#include "WriterProbe.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tapemill {

namespace {

bool isHidden(const QString& name)
{
    return name.startsWith(u'.');
}

} // namespace

PosixFiles::PosixFiles(const DriveMap& drives) : m_drives(drives)
{
}

std::optional<QString> PosixFiles::nativePath(const QString& path) const
{
    return m_drives.toNative(path);
}

QString PosixFiles::requireNative(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        throw Error(QStringLiteral("No drive holds the path %1").arg(path));
    return *native;
}

QStringList PosixFiles::list(const QString& pattern, ListFilter filter) const
{
    const auto folder = m_drives.toNative(winpath::parentFolder(pattern) + u'\\');
    // A pattern whose folder no drive holds lists nothing.
    if (!folder)
        return {};
    const QString namePattern = winpath::fileName(pattern);
    // QDir::System adds special files such as sockets and broken symlinks. Folders are listed only
    // when asked for.
    QDir::Filters filters = QDir::Files | QDir::System | QDir::NoDotAndDotDot;
    if (filter == ListFilter::FilesAndFolders)
        filters |= QDir::Dirs;
    QStringList names;
    for (const QString& name : QDir(*folder).entryList(filters, QDir::Unsorted)) {
        // Hidden names and names that are not valid Windows names are left out before the wildcard
        // is matched.
        if (!isHidden(name) && winpath::isWindowsName(name) && winpath::matchesWildcard(name, namePattern))
            names.append(name);
    }
    return names;
}

bool PosixFiles::fileExists(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    // A hidden name or a folder counts as no file here.
    if (!native || isHidden(winpath::fileName(path)))
        return false;
    const QFileInfo info(*native);
    return info.exists() && !info.isDir();
}

bool PosixFiles::entryExists(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    // Unlike fileExists, any entry counts here, hidden ones and folders included.
    return native && QFileInfo::exists(*native);
}

ProbeResult PosixFiles::openShared(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return ProbeResult::NotFound;
    const QByteArray name = QFile::encodeName(*native);
    // O_NONBLOCK keeps the open from waiting on a FIFO or device. When read-write access is
    // refused, a read-only open still shows that the file can be opened.
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno is that of the last open tried, and only ENOENT counts as not found.
    if (fd < 0)
        return errno == ENOENT ? ProbeResult::NotFound : ProbeResult::Failed;
    ::close(fd);
    return ProbeResult::Opened;
}

ProbeResult PosixFiles::openDenyingWriters(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return ProbeResult::NotFound;
    return probeWithoutWriters(*native);
}

std::optional<qint64> PosixFiles::fileSize(const QString& path) const
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return std::nullopt;
    const QFileInfo info(*native);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return info.size();
}

bool PosixFiles::createEmpty(const QString& path)
{
    const auto native = m_drives.toNative(path);
    if (!native)
        return false;
    QFile file(*native);
    // An existing file is cut to zero length.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool PosixFiles::remove(const QString& path)
{
    const auto native = m_drives.toNative(path);
    // unlink removes files only, so a folder stays and the call gives false.
    return native && ::unlink(QFile::encodeName(*native).constData()) == 0;
}

void PosixFiles::rename(const QString& from, const QString& to)
{
    const QString source = requireNative(from);
    const QString target = requireNative(to);
    // As with any POSIX rename, an existing target file is replaced.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("Cannot rename %1 to %2").arg(from, to));
}

QByteArray PosixFiles::readAll(const QString& path) const
{
    QFile file(requireNative(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

void PosixFiles::replaceContents(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(requireNative(path), bytes);
}

std::unique_ptr<QFile> PosixFiles::openForReading(const QString& path) const
{
    auto file = std::make_unique<QFile>(requireNative(path));
    if (!file->open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    return file;
}

std::unique_ptr<QFile> PosixFiles::createForWriting(const QString& path)
{
    auto file = std::make_unique<QFile>(requireNative(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Cannot create %1: %2").arg(path, file->errorString()));
    return file;
}

} // namespace tapemill
