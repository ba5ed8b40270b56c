/*
 * Sets the Motif window-manager hints on an X11 window so that its frame has a border and a title
 * bar and allows only moving; the values come from TitleOnlyMotifHints.
 */
#include "TitleOnlyFrame.h"

#include <QGuiApplication>
#include <QWindow>
#include <X11/Xlib.h>

namespace tapemill {

namespace {
// The first two are flag bits that mark the functions and decorations fields as set.
constexpr long kHintsFunctions = 1;
constexpr long kHintsDecorations = 2;
constexpr long kFunctionMove = 4;
constexpr long kDecorationBorder = 2;
constexpr long kDecorationTitle = 8;
} // namespace

std::array<long, 5> TitleOnlyMotifHints()
{
    return {kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorationBorder | kDecorationTitle, 0, 0};
}

void ApplyTitleOnlyFrame(QWindow* window)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->display())
        return;
    Display* display = x11->display();
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    std::array<long, 5> values = TitleOnlyMotifHints();
    // Format 32 takes an array of long, as Xlib expects; XFlush then sends the request at once.
    XChangeProperty(display, static_cast<::Window>(window->winId()), hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size()));
    XFlush(display);
}

} // namespace tapemill
