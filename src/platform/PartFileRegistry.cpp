#include "PartFileRegistry.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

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
    if (entry != m_entries.end())
        m_entries.erase(entry);
    return true;
}

void PartFileRegistry::drop(const QByteArray& path)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = find(path);
    if (entry == m_entries.end())
        return;
    removeIfSame(*entry);
    m_entries.erase(entry);
}

void PartFileRegistry::removeAllAndClose()
{
    const std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries)
        removeIfSame(entry);
    m_entries.clear();
    m_closed = true;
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
