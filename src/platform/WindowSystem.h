#pragma once

#include <QString>
#include <cstdint>

namespace tapemill {

// Windows of other programs, found by class and title, and messages posted
// to them. Without a display nothing is ever found.
class WindowSystem {
public:
    using WindowId = std::uint64_t; // 0 names no window

    static constexpr unsigned kButtonDown = 513; // WM_LBUTTONDOWN
    static constexpr unsigned kButtonUp = 514;   // WM_LBUTTONUP
    static constexpr unsigned kClick = 245;      // BM_CLICK

    virtual ~WindowSystem() = default;
    virtual WindowId findWindow(const QString& windowClass, const QString& title) = 0;
    virtual WindowId findChild(WindowId parent, const QString& windowClass, const QString& text) = 0;
    virtual void postMessage(WindowId window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

} // namespace tapemill
