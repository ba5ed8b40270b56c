#pragma once

#include <QString>

namespace tapemill {

// Icon ids of the status display.
namespace icon {
constexpr int kIdle = 101;
constexpr int kBusy = 102;
constexpr int kTransfer = 103;
constexpr int kStopped = 104;
} // namespace icon

// Where every step of the program reports what it is doing: a short text and
// a status icon.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void ShowStatus(const QString& text, int iconId) = 0;
    // Puts the latest status on the screen now: the caller is about to block
    // the thread. A sink that shows each status at once has nothing to do.
    virtual void flushStatus() {}
};

} // namespace tapemill
