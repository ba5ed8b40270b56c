#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace tapemill {

// An inotify watch on one folder, for the events its owner asks for. Events
// name the folder's entries; the kernel queues them until they are drained.
class FolderWatch {
public:
    struct Event {
        quint32 mask = 0;
        quint32 cookie = 0; // pairs the two halves of a rename
        QString name;
    };
    using OnEvent = std::function<void(const Event&)>;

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

    // While an event loop runs, calls onReady soon after events arrive (at
    // most every kReadyIntervalMs), so that the owner takes them in while
    // the time they came is still now.
    static constexpr int kReadyIntervalMs = 100;
    void callWhenReady(std::function<void()> onReady);

    // Hands each event queued since the last call to onEvent, in order. False
    // when some were lost: the queue overflowed, or the watch itself was lost
    // (the folder deleted, moved away or unmounted, or the path names another
    // folder now: a parent renamed, a file system mounted over it), and then
    // it stops.
    bool drain(const OnEvent& onEvent);

private:
    bool stillAtPath() const;
    void notifyWhenReady();

    const quint32 m_events;
    int m_fd = -1;
    std::function<void()> m_onReady;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_pause;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QString m_problem;
};

} // namespace tapemill
