#pragma once

#include <QString>
#include <functional>

namespace tapemill {

// An inotify watch on one folder, for the events its owner asks for. Events
// name the folder's entries; the kernel queues them until they are drained.
class FolderWatch {
public:
    using OnEvent = std::function<void(quint32 mask, const QString& name)>;

    explicit FolderWatch(quint32 events);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder instead of any other. False, with the reason in
    // problem(), when no watch can be had (no inotify, the limit of watches
    // reached).
    bool start(const QString& nativeFolder);
    void stop();
    bool active() const { return m_fd >= 0; }
    const QString& problem() const { return m_problem; }

    // Hands each event queued since the last call to onEvent, in order, with
    // the name of the entry it concerns. False when some were lost: the
    // queue overflowed, or the watch itself was lost (the folder deleted,
    // moved away or unmounted), and then it stops.
    bool drain(const OnEvent& onEvent);

private:
    const quint32 m_events;
    int m_fd = -1;
    QString m_problem;
};

} // namespace tapemill
