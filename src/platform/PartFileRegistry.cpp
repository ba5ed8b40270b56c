#include "PartFileRegistry.h"

#include "FileSystemName.h"
#include "FolderAccess.h"
#include "PartFile.h"

#include <QList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

// A list longer than this was not written by the program: the rest is not read.
constexpr qsizetype kMaxListBytes = 1024 * 1024;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isSameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A leftover is removed only where it could have been made, and only while
// it is the part file that was noted, of this user and held by no writer
// (a part file in use is held locked by its writer).
void removeLeftover(const QByteArray& path, const FileIdentity& identity, const std::vector<struct stat>& folders)
{
    const QByteArray name = nameOf(path);
    if (!PartFile::isPartFileName(fromFileSystem(name)))
        return;
    const OwnedFd folder = openFolder(fromFileSystem(folderOf(path)));
    struct stat folderStat {};
    if (!folder.isOpen() || ::fstat(folder.get(), &folderStat) != 0
        || std::none_of(folders.begin(), folders.end(),
                        [&](const struct stat& allowed) { return isSameFolder(allowed, folderStat); }))
        return;
    const OwnedFd file = openEntry(folder.get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    const auto now = file.isOpen() ? identityOfOpen(file.get()) : std::nullopt;
    if (!now || !now->isSameFileAs(identity) || ::fstat(file.get(), &st) != 0 || st.st_uid != ::geteuid()
        || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(folder.get(), name.constData(), 0);
}

} // namespace

QByteArray currentPathOf(int fd)
{
    if (fd < 0)
        return {};
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return {};
    const QByteArray path(target, length);
    return path.startsWith('/') && !path.endsWith(" (deleted)") ? path : QByteArray();
}

PartFileRegistry& PartFileRegistry::process()
{
    static PartFileRegistry registry;
    return registry;
}

bool PartFileRegistry::add(const QByteArray& path, const FileIdentity& identity, int fd, int folder)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_entries.push_back({path, identity, fd, folder});
    noteInList('+', m_entries.back());
    return true;
}

void PartFileRegistry::moved(const QByteArray& from, const QByteArray& to)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = find(from);
    if (entry != m_entries.end())
        entry->path = to;
}

bool PartFileRegistry::name(const QByteArray& path, const std::function<bool()>& rename)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed) {
        errno = ECANCELED;
        return false;
    }
    if (!rename())
        return false;
    const auto entry = find(path);
    if (entry != m_entries.end()) {
        noteInList('-', *entry);
        m_entries.erase(entry);
    }
    return true;
}

void PartFileRegistry::drop(const QByteArray& path)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = find(path);
    if (entry == m_entries.end())
        return;
    removeIfSame(*entry);
    noteInList('-', *entry);
    m_entries.erase(entry);
}

void PartFileRegistry::removeAllAndClose()
{
    const std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries) {
        removeIfSame(entry);
        noteInList('-', entry);
    }
    m_entries.clear();
    m_closed = true;
}

void PartFileRegistry::keepListIn(const QByteArray& listPath)
{
    const std::lock_guard lock(m_mutex);
    m_listPath = listPath;
}

// One line per event: "+ device inode path-in-hex volume" when a part file
// is made, "- device inode volume" when it is named or dropped. Lists of
// earlier versions have no volume: their files are known by the device.
void PartFileRegistry::noteInList(char mark, const Entry& entry) const
{
    if (m_listPath.isEmpty())
        return;
    const FileIdentity& id = entry.identity;
    QByteArray line = mark + (' ' + QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode));
    if (mark == '+')
        line += ' ' + entry.path.toHex();
    line += ' ' + QByteArray::number(id.volume) + '\n';
    const int fd = ::open(m_listPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // the part file is still removed at this run's end
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

// The part files the list holds as made and not yet named or dropped.
std::vector<PartFileRegistry::Entry> PartFileRegistry::readList() const
{
    std::vector<Entry> left;
    const int fd = ::open(m_listPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return left;
    QByteArray text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxListBytes;)
        text.append(buffer, got);
    ::close(fd);
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const bool made = fields[0] == "+";
        const qsizetype volumeField = made ? 4 : 3;
        bool device = false, inode = false, volume = true;
        Entry entry{made && fields.size() > 3 ? QByteArray::fromHex(fields[3]) : QByteArray(), {}, -1, -1};
        entry.identity.device = fields.size() > 2 ? fields[1].toULongLong(&device) : 0;
        entry.identity.inode = fields.size() > 2 ? fields[2].toULongLong(&inode) : 0;
        if (fields.size() > volumeField)
            entry.identity.volume = fields[volumeField].toULongLong(&volume);
        if (!device || !inode || !volume || fields.size() > volumeField + 1)
            continue;
        if (made && fields.size() > 3)
            left.push_back(entry);
        else if (fields[0] == "-")
            std::erase_if(left, [&](const Entry& e) { return e.identity.isSameFileAs(entry.identity); });
    }
    return left;
}

void PartFileRegistry::removeLeftovers(const QStringList& nativeFolders)
{
    const std::lock_guard lock(m_mutex);
    if (m_listPath.isEmpty())
        return;
    std::vector<struct stat> folders;
    for (const QString& folder : nativeFolders) {
        const OwnedFd fd = openFolder(folder);
        struct stat st {};
        if (fd.isOpen() && ::fstat(fd.get(), &st) == 0)
            folders.push_back(st);
    }
    for (const Entry& entry : readList()) {
        const bool ours = std::any_of(m_entries.begin(), m_entries.end(),
                                      [&](const Entry& e) { return e.identity.isSameFileAs(entry.identity); });
        if (!ours)
            removeLeftover(entry.path, entry.identity, folders);
    }
    // The list begins anew with what this run holds now.
    ::unlink(m_listPath.constData());
    for (const Entry& entry : m_entries)
        noteInList('+', entry);
}

std::vector<PartFileRegistry::Entry>::iterator PartFileRegistry::find(const QByteArray& path)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.path == path; });
}

// Through the folder's descriptor: wherever the folder went, and whatever
// took its old place, only the part file itself is removed.
void PartFileRegistry::removeIfSame(const Entry& entry)
{
    const QByteArray name = nameOf(entry.path);
    const auto now = identityAt(entry.folder, name);
    if (now && now->isSameFileAs(entry.identity))
        ::unlinkat(entry.folder, name.constData(), 0);
}

} // namespace tapemill
