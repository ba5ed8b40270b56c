/*
 * Runs X11WindowSystem against a private Xvfb display, with windows made over a separate Xlib
 * connection in place of another program's dialog. The fixture starts Xvfb, reads the display
 * number it chose, and stops it afterwards. ForeignDialog creates a top-level window with a class
 * and a title, holding one named button, and watches that button's mouse events. The tests find
 * the dialog by class and title, find its button by class and text, post button messages to it,
 * then pump the dialog's events until it has destroyed itself.
 */
#include "WaitUntil.h"
#include "X11WindowSystem.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace tapemill;
using namespace tapemill::test;

namespace {

const QString kDialogClass = QStringLiteral("#32770");
// A non-ASCII title, so a match shows that titles are compared as UTF-8.
const QString kDialogTitle = QStringLiteral("予約マネージャー");

// A dialog of another program as the test puts it up on its own connection:
// a top-level window with a class and a UTF-8 title, holding one button
// window that destroys the dialog when it is clicked (pressed, then
// released).
class ForeignDialog {
public:
    ForeignDialog(const QByteArray& displayName, const QByteArray& title, const QByteArray& buttonText)
        : m_display(XOpenDisplay(displayName.constData()))
    {
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 10, 10, 200, 100, 1,
                                       BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        // setClass puts the same string in both the instance and the class part of the hint.
        setClass(m_window, "#32770");
        // The title is stored only as _NET_WM_NAME of type UTF8_STRING with 8-bit items, not
        // through XStoreName, so only a lookup that reads that property finds it.
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                        XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.constData()), static_cast<int>(title.size()));
        m_button = XCreateSimpleWindow(m_display, m_window, 120, 60, 60, 25, 1, BlackPixel(m_display, screen),
                                       WhitePixel(m_display, screen));
        setClass(m_button, "Button");
        // The button's text is its plain WM_NAME, set by XStoreName.
        XStoreName(m_display, m_button, buttonText.constData());
        // Only the button selects press and release events; the top-level window selects none.
        XSelectInput(m_display, m_button, ButtonPressMask | ButtonReleaseMask);
        XMapWindow(m_display, m_button);
        XMapWindow(m_display, m_window);
        // XSync waits until the server has created and mapped both windows, so the code under test
        // can find them straight away.
        XSync(m_display, False);
    }
    // Closing the display also frees the windows this connection still owns, so each dialog
    // disappears with its object.
    ~ForeignDialog() { XCloseDisplay(m_display); }
    ForeignDialog(const ForeignDialog&) = delete;
    ForeignDialog& operator=(const ForeignDialog&) = delete;

    // Handles the events that have arrived; true once the dialog is closed.
    bool closesOnClick()
    {
        // XPending is checked first, so the loop never blocks. waitUntil calls this again and
        // again until it returns true.
        while (!m_closed && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ButtonPress && event.xbutton.button == Button1) {
                m_pressed = true;
            } else if (event.type == ButtonRelease && event.xbutton.button == Button1 && m_pressed) {
                XDestroyWindow(m_display, m_window);
                XSync(m_display, False);
                m_closed = true;
            }
        }
        return m_closed;
    }

private:
    void setClass(Window window, const char* name)
    {
        // XClassHint takes non-const char pointers, hence the writable copy.
        QByteArray bytes(name);
        XClassHint hint{bytes.data(), bytes.data()};
        XSetClassHint(m_display, window, &hint);
    }

    Display* m_display;
    Window m_window = 0;
    Window m_button = 0;
    bool m_pressed = false;
    bool m_closed = false;
};

// A virtual X display of the test's own.
class X11WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        // Xvfb picks a free display and writes its number to standard output.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("640x480x24")});
        ASSERT_TRUE(m_server.waitForStarted());
        // Stops waiting either when the number line is there or when Xvfb has already exited; in
        // the second case the line read below is empty and the test fails.
        ASSERT_TRUE(waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }));
        const QByteArray number = m_server.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
        // X display names take the form ":N".
        m_displayName = ":" + number;
    }

    void TearDown() override
    {
        // Nothing to stop if Xvfb never started or has already exited.
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        // terminate asks Xvfb to end; if it has not finished within the default wait it is killed,
        // and then waited for again.
        if (!m_server.waitForFinished())
            m_server.kill();
        m_server.waitForFinished();
    }

    QProcess m_server;
    QByteArray m_displayName;
};

} // namespace

TEST_F(X11WindowSystemTest, FindsTheDialogAndClicksItsOkButton)
{
    ForeignDialog dialog(m_displayName, kDialogTitle.toUtf8(), "OK");
    auto windows = openWindowSystem(m_displayName);

    const WindowSystem::WindowId window = windows->findWindow(kDialogClass, kDialogTitle);
    ASSERT_NE(window, 0u);
    const WindowSystem::WindowId button = windows->findChild(window, QStringLiteral("Button"), QStringLiteral("OK"));
    ASSERT_NE(button, 0u);
    // Down, up, then click, the order a real mouse gives. ForeignDialog closes only on a press
    // followed by a release.
    windows->postMessage(button, WindowSystem::kButtonDown, 1, 0);
    windows->postMessage(button, WindowSystem::kButtonUp, 0, 0);
    windows->postMessage(button, WindowSystem::kClick, 0, 0);

    EXPECT_TRUE(waitUntil([&] { return dialog.closesOnClick(); }));
    // Once the dialog is destroyed, findWindow answers 0.
    EXPECT_EQ(windows->findWindow(kDialogClass, kDialogTitle), 0u);
}

TEST_F(X11WindowSystemTest, LeavesOtherWindowsAlone)
{
    ForeignDialog otherTitle(m_displayName, "Reservation", "OK");
    // Two decoys: the right class with another title, and the right title with only a Cancel
    // button.
    ForeignDialog withoutOk(m_displayName, kDialogTitle.toUtf8(), "Cancel");
    auto windows = openWindowSystem(m_displayName);

    // The class must match as well: the dialog's title with the class "Button" finds nothing.
    EXPECT_EQ(windows->findWindow(QStringLiteral("Button"), kDialogTitle), 0u);
    const WindowSystem::WindowId window = windows->findWindow(kDialogClass, kDialogTitle);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windows->findChild(window, QStringLiteral("Button"), QStringLiteral("OK")), 0u);
    // Window id 0 has no children to find.
    EXPECT_EQ(windows->findChild(0, QStringLiteral("Button"), QStringLiteral("OK")), 0u);
}

TEST(X11WindowSystemWithoutDisplay, FindsNothing)
{
    // Nothing listens on this display number. openWindowSystem still gives an object, which finds
    // nothing and must ignore posted messages.
    auto windows = openWindowSystem(":65000");
    EXPECT_EQ(windows->findWindow(kDialogClass, kDialogTitle), 0u);
    windows->postMessage(1, WindowSystem::kClick, 0, 0);
}
