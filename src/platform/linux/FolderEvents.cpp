#include "FolderEvents.h"

#include <algorithm>
#include <optional>
#include <sys/inotify.h>

namespace tapemill {

namespace {

constexpr quint32 kWatchedEvents = IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_CREATE
                                   | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

FolderEvents::FolderEvents(const Clock& clock, OnTouch onTouch)
    : m_clock(clock), m_onTouch(std::move(onTouch)), m_watch(kWatchedEvents)
{
}

bool FolderEvents::start(const QString& nativeFolder)
{
    forget();
    return m_watch.start(nativeFolder);
}

void FolderEvents::stop()
{
    m_watch.stop();
    forget();
}

void FolderEvents::forget()
{
    m_seen.clear();
    m_movedAway.clear();
    m_openNames.clear();
    m_ownOpens.clear();
}

bool FolderEvents::takeIn()
{
    const bool whole = m_watch.drain([this](const FolderWatch::Event& event) { onEvent(event); });
    m_movedAway.clear(); // the other half of a rename went out of the folder
    if (!whole)
        forget();
    return whole;
}

bool FolderEvents::takeInWithOwnOpens()
{
    std::optional<QHash<FileKey, int>> before;
    if (!m_openNames.isEmpty())
        before = ownOpenFiles();
    bool whole = takeIn();
    if (m_openNames.isEmpty()) {
        m_ownOpens.clear();
        return whole;
    }
    if (!before) {
        before = ownOpenFiles();
        whole = takeIn() && whole;
    }
    const QHash<FileKey, int> after = ownOpenFiles();
    m_ownOpens.clear();
    for (auto it = before->cbegin(); it != before->cend(); ++it)
        m_ownOpens.insert(it.key(), std::min(it.value(), after.value(it.key())));
    return whole;
}

int FolderEvents::othersOpen(const QString& name, dev_t device, ino_t inode) const
{
    const int opens = m_seen.value(name).opens;
    if (opens == 0)
        return 0;
    return opens - m_ownOpens.value(FileKey(device, inode));
}

void FolderEvents::onEvent(const FolderWatch::Event& event)
{
    const QString& name = event.name;
    // Hidden files (the program's part files among them) are no movie files,
    // but a file may pass through a hidden name.
    if (name.isEmpty() || (name.startsWith(u'.') && !(event.mask & IN_MOVE)))
        return;
    ++m_count;
    const bool replaced = event.mask & (IN_DELETE | IN_MOVE | IN_CREATE);
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        if (event.mask & IN_MOVED_FROM)
            m_movedAway.insert(event.cookie, m_seen.value(name));
        m_seen.remove(name);
        m_openNames.remove(name);
        m_onTouch(name, replaced);
        return;
    }
    Seen& seen = m_seen[name];
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        seen = m_movedAway.take(event.cookie);
        if (!seen.lastChange.isValid())
            seen.lastChange = m_clock.now();
    }
    // A close without writing leaves a lease's verdict standing.
    if (!(event.mask & IN_CLOSE_NOWRITE))
        seen.lastTouch = m_count;
    if (event.mask & IN_OPEN)
        ++seen.opens;
    if (event.mask & IN_CLOSE) {
        // A file open before the watch began closes without an open seen.
        seen.opens = std::max(seen.opens - 1, 0);
        seen.lastClose = m_count;
    }
    if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
        seen.lastWrite = m_count;
        seen.lastChange = m_clock.now();
        seen.written = true;
        seen.closedAfterWrite = (event.mask & IN_CLOSE_WRITE) != 0;
    }
    if (seen.opens > 0)
        m_openNames.insert(name);
    else
        m_openNames.remove(name);
    m_onTouch(name, replaced);
}

} // namespace tapemill
