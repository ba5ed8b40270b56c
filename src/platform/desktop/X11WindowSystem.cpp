#include "X11WindowSystem.h"

#include "NullWindowSystem.h"

#include <QList>
#include <QQueue>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tapemill {

namespace {

// Ignores the errors of the calls made while it lives: the windows belong
// to other programs and may be gone by the time a request reaches them.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display), m_previous(XSetErrorHandler(&ignore)) {}
    ~ErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }

    Display* m_display;
    XErrorHandler m_previous;
};

QList<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    QList<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return result;
    result.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        result.append(children[i]);
    if (children)
        XFree(children);
    return result;
}

bool hasClass(Display* display, Window window, const QByteArray& windowClass)
{
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    const bool matches = (hint.res_name && windowClass == hint.res_name)
                         || (hint.res_class && windowClass == hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return matches;
}

bool hasClassHint(Display* display, Window window)
{
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

QString netWmName(Display* display, Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString result;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &count, &remaining, &data)
            == Success
        && data) {
        if (type == utf8 && format == 8)
            result = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
    }
    return result;
}

QString wmName(Display* display, Window window)
{
    XTextProperty property{nullptr, 0, 0, 0};
    if (XGetWMName(display, window, &property) == 0 || !property.value)
        return {};
    QString result;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
        if (count > 0)
            result = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    XFree(property.value);
    return result;
}

QString nameOf(Display* display, Window window)
{
    const QString name = netWmName(display, window);
    return name.isEmpty() ? wmName(display, window) : name;
}

bool matches(Display* display, Window window, const QByteArray& windowClass, const QString& name)
{
    return hasClass(display, window, windowClass) && nameOf(display, window) == name;
}

// The program's own window in a top-level window: itself, or, inside a
// window manager's frame, the first descendant that carries a class.
Window clientWindow(Display* display, Window topLevel)
{
    QQueue<Window> queue;
    queue.enqueue(topLevel);
    while (!queue.isEmpty()) {
        const Window window = queue.dequeue();
        if (hasClassHint(display, window))
            return window;
        for (Window child : childrenOf(display, window))
            queue.enqueue(child);
    }
    return 0;
}

Window findDescendant(Display* display, Window parent, const QByteArray& windowClass, const QString& name)
{
    for (Window child : childrenOf(display, parent)) {
        if (matches(display, child, windowClass, name))
            return child;
        if (const Window found = findDescendant(display, child, windowClass, name))
            return found;
    }
    return 0;
}

void sendButton(Display* display, Window window, int type, std::intptr_t lParam)
{
    XEvent event{};
    XButtonEvent& button = event.xbutton;
    button.type = type;
    button.display = display;
    button.window = window;
    button.root = DefaultRootWindow(display);
    button.subwindow = None;
    button.time = CurrentTime;
    button.x = static_cast<int>(lParam & 0xFFFF);
    button.y = static_cast<int>((lParam >> 16) & 0xFFFF);
    button.state = type == ButtonRelease ? Button1Mask : 0;
    button.button = Button1;
    button.same_screen = True;
    XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

} // namespace

X11WindowSystem::X11WindowSystem(const QByteArray& displayName)
    : m_display(XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData()))
{
}

X11WindowSystem::~X11WindowSystem()
{
    if (m_display)
        XCloseDisplay(m_display);
}

WindowSystem::WindowId X11WindowSystem::findWindow(const QString& windowClass, const QString& title)
{
    if (!m_display)
        return 0;
    ErrorTrap trap(m_display);
    const QByteArray classBytes = windowClass.toUtf8();
    for (Window topLevel : childrenOf(m_display, DefaultRootWindow(m_display))) {
        const Window client = clientWindow(m_display, topLevel);
        if (client && matches(m_display, client, classBytes, title))
            return client;
    }
    return 0;
}

WindowSystem::WindowId X11WindowSystem::findChild(WindowId parent, const QString& windowClass, const QString& text)
{
    if (!m_display || parent == 0)
        return 0;
    ErrorTrap trap(m_display);
    return findDescendant(m_display, static_cast<Window>(parent), windowClass.toUtf8(), text);
}

void X11WindowSystem::postMessage(WindowId window, unsigned message, std::uintptr_t, std::intptr_t lParam)
{
    if (!m_display || window == 0)
        return;
    ErrorTrap trap(m_display);
    const auto target = static_cast<Window>(window);
    switch (message) {
    case kButtonDown:
        sendButton(m_display, target, ButtonPress, lParam);
        break;
    case kButtonUp:
        sendButton(m_display, target, ButtonRelease, lParam);
        break;
    case kClick:
        sendButton(m_display, target, ButtonPress, lParam);
        sendButton(m_display, target, ButtonRelease, lParam);
        break;
    default:
        break;
    }
}

std::unique_ptr<WindowSystem> openWindowSystem(const QByteArray& displayName)
{
    auto x11 = std::make_unique<X11WindowSystem>(displayName);
    if (x11->hasDisplay())
        return x11;
    return std::make_unique<NullWindowSystem>();
}

} // namespace tapemill
