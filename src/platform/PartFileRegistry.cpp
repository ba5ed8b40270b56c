#include "PartFileRegistry.h"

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

// A part file in use is held locked by its writer.
bool isHeldByAWriter(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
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

bool PartFileRegistry::add(const QByteArray& path, quint64 device, quint64 inode, int fd)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_entries.push_back({path, device, inode, fd});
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

// One line per event: "+ device inode path-in-hex" when a part file is made,
// "- device inode" when it is named or dropped.
void PartFileRegistry::noteInList(char mark, const Entry& entry) const
{
    if (m_listPath.isEmpty())
        return;
    QByteArray line = mark + (' ' + QByteArray::number(entry.device) + ' ' + QByteArray::number(entry.inode));
    if (mark == '+')
        line += ' ' + entry.path.toHex();
    line += '\n';
    const int fd = ::open(m_listPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // the part file is still removed at this run's end
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

void PartFileRegistry::removeLeftovers()
{
    const std::lock_guard lock(m_mutex);
    if (m_listPath.isEmpty())
        return;
    std::vector<Entry> left;
    const int fd = ::open(m_listPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        QByteArray text;
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxListBytes;)
            text.append(buffer, got);
        ::close(fd);
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            bool device = false, inode = false;
            const Entry entry{fields.size() > 3 ? QByteArray::fromHex(fields[3]) : QByteArray(),
                              fields.size() > 2 ? fields[1].toULongLong(&device) : 0,
                              fields.size() > 2 ? fields[2].toULongLong(&inode) : 0, -1};
            if (!device || !inode)
                continue;
            if (fields[0] == "+" && fields.size() == 4)
                left.push_back(entry);
            else if (fields[0] == "-")
                std::erase_if(left, [&](const Entry& e) { return e.isSameFileAs(entry); });
        }
    }
    for (const Entry& entry : left) {
        const bool ours =
            std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.isSameFileAs(entry); });
        if (!ours && !isHeldByAWriter(entry.path))
            removeIfSame(entry);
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

void PartFileRegistry::removeIfSame(const Entry& entry)
{
    const auto isEntry = [&](const QByteArray& path) {
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0 && quint64(st.st_dev) == entry.device
            && quint64(st.st_ino) == entry.inode;
    };
    for (const QByteArray& path : {entry.path, currentPathOf(entry.fd)}) {
        if (!path.isEmpty() && isEntry(path)) {
            ::unlink(path.constData());
            return;
        }
    }
}

} // namespace tapemill
