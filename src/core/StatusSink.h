#pragma once

#include <QString>

namespace tapemill {

// The icons of the status display. Attention: something holds the work that
// only the user can mend (a set-up fault, a copy that did not land); unlike
// Stopped, the program still runs.
enum class StatusIcon { Idle = 101, Busy, Transfer, Stopped, Attention };

// Where every step of the program reports what it is doing: a short text and
// a status icon.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void ShowStatus(const QString& text, StatusIcon iconId) = 0;
    // A status that the next one soon replaces (a copy's progress, chunk by
    // chunk): shown as any other, but a console may leave it out.
    virtual void ShowPassingStatus(const QString& text, StatusIcon iconId) { ShowStatus(text, iconId); }
    // Puts the latest status on the screen now: the caller is about to block
    // the thread. A sink that shows each status at once has nothing to do.
    virtual void flushStatus() {}
};

} // namespace tapemill
