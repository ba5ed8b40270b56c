#pragma once

#include "WindowSystem.h"

namespace tapemill {

// The window system without a display: nothing is ever found.
class NullWindowSystem : public WindowSystem {
public:
    WindowId findWindow(const QString&, const QString&) override { return 0; }
    WindowId findChild(WindowId, const QString&, const QString&) override { return 0; }
    void postMessage(WindowId, unsigned, std::uintptr_t, std::intptr_t) override {}
};

} // namespace tapemill
