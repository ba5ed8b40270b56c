/*
 * Maps drive letters to native folders and back, from the links in the program folder's dosdevices
 * folder or, without it, from the mount table (C: the root, removable mounts from D: on).
 * driveFolders caches the table with the source it came from and, under a mutex, rereads it when
 * that source differs or the folder changed too recently to trust its times; every query goes
 * through it. Further files in dosdevices override a drive's type and free space. Windows paths
 * resolve component by component without regard to case when the exact spelling is absent.
 */
#include "LinuxDriveMap.h"

#include "FileSystemName.h"
#include "MountTable.h"
#include "WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tapemill {

namespace {

// Sectors are always reported as 512 bytes; cluster counts are derived from it.
constexpr std::uint32_t kBytesPerSector = 512;

std::optional<DriveType> parseTypeWord(const QString& word)
{
    static const QMap<QString, DriveType> words = {
        {QStringLiteral("removable"), DriveType::Removable},
        {QStringLiteral("fixed"), DriveType::Fixed},
        {QStringLiteral("remote"), DriveType::Remote},
        {QStringLiteral("cdrom"), DriveType::CdRom},
        {QStringLiteral("ramdisk"), DriveType::RamDisk},
    };
    const auto it = words.constFind(word.toLower());
    if (it == words.constEnd())
        return std::nullopt;
    return *it;
}

// Resolves one path component inside a folder: the exact name when it
// exists, else the first entry that matches without regard to case, as on
// Windows; a name that matches nothing is kept for files still to be created.
QString resolveComponent(const QString& folder, const QString& component)
{
    // lstat, so an entry that is a link, even to nothing, counts as present under its own
    // spelling.
    struct stat st {};
    if (::lstat(toFileSystem(folder + u'/' + component).constData(), &st) == 0)
        return component;
    // A folder that cannot be opened yields no entries, so the component is kept as given; the
    // deleter closes the stream on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(toFileSystem(folder).constData()), &::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr) {
        const QString name = fromFileSystem(entry->d_name);
        // Reached only when the exact name is absent; with both "Clip.TS" and "CLIP.ts" present
        // and "clip.ts" asked, the one readdir lists first is taken.
        if (name != QLatin1String(".") && name != QLatin1String("..")
            && name.compare(component, Qt::CaseInsensitive) == 0)
            return name;
    }
    return component;
}

} // namespace

LinuxDriveMap::LinuxDriveMap(QString programFolderNative) : m_programFolder(std::move(programFolderNative))
{
}

QString LinuxDriveMap::dosdevicesFolder() const
{
    return m_programFolder + QStringLiteral("/dosdevices");
}

bool LinuxDriveMap::TableSource::operator==(const TableSource& other) const
{
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return fromDosdevices == other.fromDosdevices && inode == other.inode && same(modified, other.modified)
        && same(changed, other.changed) && mountInfo == other.mountInfo;
}

QMap<QChar, QString> LinuxDriveMap::driveFolders() const
{
    TableSource source;
    struct stat folder {};
    // stat follows a link, so a link to a folder counts; anything else falls back to the mount
    // table, whose whole text is then the source.
    if (::stat(toFileSystem(dosdevicesFolder()).constData(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
        source.fromDosdevices = true;
        source.inode = folder.st_ino;
        source.modified = folder.st_mtim;
        source.changed = folder.st_ctim;
    } else {
        QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
        if (mountInfo.open(QIODevice::ReadOnly))
            source.mountInfo = mountInfo.readAll();
    }
    // File times are coarse: a folder changed within the last seconds may
    // change again under the same time, so it is always read afresh.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Example: modified at 100 s and now 102 s, 2 is not above 2, so the table is read again even
    // with an unchanged source; at 103 s the cache stands. The mount table's text is compared
    // whole and is never in doubt.
    const bool settled = !source.fromDosdevices
        || (now.tv_sec - source.modified.tv_sec > 2 && now.tv_sec - source.changed.tv_sec > 2);

    // Held across the read, so two threads never read the table at once or see a half-stored
    // cache.
    const std::lock_guard lock(m_cacheMutex);
    if (!settled || !m_cache || !(m_cache->source == source)) {
        m_cache = CachedTable{source, source.fromDosdevices ? readDosdevices()
                                                            : removableMediaFolders(source.mountInfo)};
    }
    return m_cache->folders;
}

QMap<QChar, QString> LinuxDriveMap::readDosdevices() const
{
    QMap<QChar, QString> folders;
    const QDir dosdevices(dosdevicesFolder());
    const QStringList names = dosdevices.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QChar letter = winpath::driveLetter(name);
        // Only two-character names that give a drive letter count, such as "d:"; other entries are
        // skipped.
        if (name.size() != 2 || letter.isNull())
            continue;
        const QFileInfo link(dosdevices.filePath(name));
        const QString target = link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath();
        folders.insert(letter, QDir::cleanPath(target));
    }
    return folders;
}

QMap<QChar, QString> LinuxDriveMap::removableMediaFolders(const QByteArray& mountInfo)
{
    QMap<QChar, QString> folders;
    // C: is the root even when no removable medium is mounted.
    folders.insert(u'C', QStringLiteral("/"));
    QList<MountEntry> removable;
    for (const MountEntry& mount : parseMountInfo(mountInfo)) {
        if (classifyMount(mount) == DriveType::Removable)
            removable.append(mount);
    }
    // Sorted by mount point, so an unchanged set of media keeps its letters across rereads:
    // /media/a gets D:, /media/b gets E:.
    std::sort(removable.begin(), removable.end(),
              [](const MountEntry& a, const MountEntry& b) { return a.mountPoint < b.mountPoint; });
    char16_t next = u'D';
    for (const MountEntry& mount : removable) {
        // D: to Z: are 23 letters; further media get none.
        if (next > u'Z')
            break;
        folders.insert(QChar(next++), mount.mountPoint);
    }
    return folders;
}

// The word after the letter in a file of dosdevices/ with lines such as
// "e: removable".
std::optional<QString> LinuxDriveMap::overrideWord(const QString& fileName, QChar letter) const
{
    QFile file(dosdevicesFolder() + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    while (!file.atEnd()) {
        // simplified() trims and collapses runs of spaces, so "e:   removable" splits into two
        // words; the first matching line wins.
        const QStringList words = QString::fromUtf8(file.readLine()).simplified().split(u' ');
        if (words.size() == 2 && words[0].size() == 2 && winpath::driveLetter(words[0]) == letter)
            return words[1];
    }
    return std::nullopt;
}

std::optional<DriveType> LinuxDriveMap::typeOverride(QChar letter) const
{
    const auto word = overrideWord(QStringLiteral("drivetypes"), letter);
    return word ? parseTypeWord(*word) : std::nullopt;
}

// dosdevices/freespace ("c: 400") states a drive's free megabytes, so that a
// full drive can be shown without filling one.
std::optional<std::uint64_t> LinuxDriveMap::freeMegabytesOverride(QChar letter) const
{
    const auto word = overrideWord(QStringLiteral("freespace"), letter);
    bool ok = false;
    // No line, or a word that is not a whole number, gives no override; "c: 400" gives 400.
    const std::uint64_t megabytes = word ? word->toULongLong(&ok) : 0;
    return ok ? std::optional(megabytes) : std::nullopt;
}

DriveType LinuxDriveMap::driveType(const QString& root) const
{
    const QChar letter = winpath::driveLetter(root);
    if (letter.isNull())
        return DriveType::NoRootDir;
    const QMap<QChar, QString> folders = driveFolders();
    const auto folder = folders.constFind(letter);
    if (folder == folders.constEnd())
        return DriveType::NoRootDir;
    // Empty when the target does not exist, such as a link to an unmounted medium.
    const QString canonical = QFileInfo(*folder).canonicalFilePath();
    const auto overridden = typeOverride(letter);
    // A card reader or an optical drive keeps its type while it holds no
    // medium, which its link pointing nowhere stands for.
    if (canonical.isEmpty())
        return overridden && (*overridden == DriveType::Removable || *overridden == DriveType::CdRom)
            ? *overridden
            : DriveType::NoRootDir;
    if (overridden)
        return *overridden;
    // A folder that mountOf places on no mount counts as fixed.
    const auto mount = mountOf(readMountTable(), canonical);
    return mount ? classifyMount(*mount) : DriveType::Fixed;
}

std::optional<DiskSpace> LinuxDriveMap::diskFreeSpace(const QString& root) const
{
    const QChar letter = winpath::driveLetter(root);
    const QMap<QChar, QString> folders = driveFolders();
    const auto folder = folders.constFind(letter);
    if (letter.isNull() || folder == folders.constEnd())
        return std::nullopt;
    struct statvfs fs {};
    // A zero fragment size would divide by zero below, so it counts as no answer.
    if (statvfs(toFileSystem(*folder).constData(), &fs) != 0 || fs.f_frsize == 0)
        return std::nullopt;
    // Clusters are at least one sector: with f_frsize 4096, sectorsPerCluster is 8.
    const std::uint64_t clusterBytes = std::max<std::uint64_t>(fs.f_frsize, kBytesPerSector);
    DiskSpace space;
    space.bytesPerSector = kBytesPerSector;
    space.sectorsPerCluster = static_cast<std::uint32_t>(clusterBytes / kBytesPerSector);
    space.freeClusters = std::uint64_t(fs.f_bavail) * fs.f_frsize / clusterBytes;
    space.totalClusters = std::uint64_t(fs.f_blocks) * fs.f_frsize / clusterBytes;
    if (const auto megabytes = freeMegabytesOverride(letter))
        space.freeClusters = std::min(*megabytes * 1024 * 1024 / clusterBytes, space.totalClusters);
    return space;
}

std::optional<QString> LinuxDriveMap::toNative(const QString& windowsPath) const
{
    const QChar letter = winpath::driveLetter(windowsPath);
    if (letter.isNull())
        return std::nullopt;
    const QMap<QChar, QString> folders = driveFolders();
    const auto folder = folders.constFind(letter);
    if (folder == folders.constEnd())
        return std::nullopt;

    // "." and ".." are resolved here and never climb above the drive's root.
    QStringList components;
    // mid(2) drops the "X:"; empty parts from doubled or trailing backslashes are skipped.
    for (const QString& part : windowsPath.mid(2).split(u'\\', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Example: C:\a\..\..\b becomes b under the drive's folder, since the extra ".." has
            // nothing left to remove.
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(part);
    }
    // Most paths are spelt as the file system spells them: one look at the
    // whole path spares a look at every component.
    const QString direct = QDir::cleanPath(*folder + u'/' + components.join(u'/'));
    if (::access(toFileSystem(direct).constData(), F_OK) == 0)
        return direct;
    QString native = *folder;
    for (const QString& part : components) {
        // Avoids a leading "//" when the drive's folder is the root.
        const QString base = native == QLatin1String("/") ? QString() : native;
        // Once a component matches nothing, later ones are kept as given too, since
        // resolveComponent finds no folder to list.
        native = base + u'/' + resolveComponent(native, part);
    }
    return native;
}

QString LinuxDriveMap::toWindows(const QString& nativePath) const
{
    const QString path = QDir::cleanPath(nativePath);
    const QMap<QChar, QString> folders = driveFolders();
    QChar bestLetter;
    qsizetype bestLength = -1;
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        const QString& folder = it.value();
        // A drive on "/" holds every path, and the longest holding folder wins: with C: on / and
        // D: on /media/card, /media/card/x maps to D:\x; the added slash keeps /media/cardx from
        // matching /media/card.
        const bool holds = path == folder || folder == QLatin1String("/") || path.startsWith(folder + u'/');
        if (holds && folder.size() > bestLength) {
            bestLetter = it.key();
            bestLength = folder.size();
        }
    }
    // Empty only when no drive holds the path, as with dosdevices lacking a link to /.
    if (bestLetter.isNull())
        return {};
    const QString& folder = folders[bestLetter];
    // Example: /media/card/a/b under /media/card leaves "a/b" and gives D:\a\b; under "/" only the
    // leading slash is skipped.
    QString rest = path.mid(folder == QLatin1String("/") ? 1 : folder.size() + 1);
    rest.replace(u'/', u'\\');
    return QString(bestLetter) + QStringLiteral(":\\") + rest;
}

} // namespace tapemill
