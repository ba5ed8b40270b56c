#pragma once

#include "Clock.h"
#include "FolderWatch.h"
#include "OwnDescriptors.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <functional>
#include <sys/types.h>

namespace tapemill {

// What the folder watch saw of each name in its folder: the last write and
// whether a close followed, and the opens not closed since (a process that
// holds a file open may write it through a mapping, which raises no event).
// Events are numbered in the order they came, so that what was decided
// after one can tell whether another came since. What was seen of a file
// follows it when it is renamed in the folder, also through a hidden name.
class FolderEvents {
public:
    struct Seen {
        quint64 lastTouch = 0; // the last event but a close without writing
        quint64 lastClose = 0;
        quint64 lastWrite = 0;
        QDateTime lastChange; // the last write seen, or the creation
        bool written = false;
        bool closedAfterWrite = false;
        int opens = 0; // opens seen and not closed since
    };
    // Told of each name an event touched; replaced when the name holds
    // another file now (made, renamed here or away, deleted).
    using OnTouch = std::function<void(const QString& name, bool replaced)>;

    FolderEvents(const Clock& clock, OnTouch onTouch);

    bool start(const QString& nativeFolder);
    void stop();
    bool active() const { return m_watch.active(); }
    const QString& problem() const { return m_watch.problem(); }
    // See FolderWatch::callWhenReady.
    void callWhenReady(std::function<void()> onReady) { m_watch.callWhenReady(std::move(onReady)); }

    // Takes in the events that came. False when some were lost: what was
    // seen is forgotten then.
    bool takeIn();
    // The same, noting also which files this program holds open itself
    // while any is open: those it holds both before and after the events
    // are taken in, so that an open of its own made meanwhile is never
    // taken for another's close.
    bool takeInWithOwnOpens();
    void forget();

    Seen seen(const QString& name) const { return m_seen.value(name); }
    quint64 count() const { return m_count; }
    // The opens of the file that another process holds.
    int othersOpen(const QString& name, dev_t device, ino_t inode) const;

private:
    void onEvent(const FolderWatch::Event& event);

    const Clock& m_clock;
    const OnTouch m_onTouch;
    FolderWatch m_watch;
    quint64 m_count = 0;
    QHash<QString, Seen> m_seen;
    QHash<quint32, Seen> m_movedAway; // by the cookie of the rename
    QSet<QString> m_openNames;        // names some process holds open
    QHash<FileKey, int> m_ownOpens;   // this program's, as of the last look
};

} // namespace tapemill
