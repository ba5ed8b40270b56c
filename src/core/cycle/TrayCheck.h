#pragma once

#include "ProgramContext.h"

namespace tapemill {

// A program in a tray that is not there would work unseen: while no tray
// host is there (none at start, or it went away) the main window is shown,
// and the user is told once, in the log too. The icon goes back into the
// tray, and the window away, once a host is there again.
class TrayCheck {
public:
    explicit TrayCheck(ProgramContext& context) : m_context(context) {}

    void check();

private:
    ProgramContext& m_context;
    bool m_missing = false;
};

} // namespace tapemill
