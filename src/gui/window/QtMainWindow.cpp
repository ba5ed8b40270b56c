#include "QtMainWindow.h"

#include "Catalogue.h"
#include "MainState.h"
#include "tray/StatusIcons.h"
#include "window/MainMenuLayout.h"
#include "window/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace tapemill {

namespace {

std::size_t indexOf(MenuEntry entry)
{
    return static_cast<std::size_t>(entry);
}

// The area below the menu bar, which holds the controls at fixed places; the
// window takes its size from it when first shown, once the menu bar has its
// caption.
class ClientArea : public QWidget {
public:
    ClientArea(QSize size, QWidget* parent) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

QtMainWindow::QtMainWindow(MainState& state, Power& power, ProcessExit exitProcess, QWidget* parent)
    : QMainWindow(parent), m_trayHost(*this, m_tray), m_core(m_trayHost, state, power, std::move(exitProcess))
{
    setObjectName(QStringLiteral("frmMain"));
    // The program ends with this window (closeEvent), not when a dialog or
    // message box that happened to be the only visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window of the program carries the program's icon; this one
    // changes it with the status.
    QApplication::setWindowIcon(programIcon());
    setWindowIcon(programIcon());
    m_tray.setIcon(programIcon());
    buildControls();
    buildMenu();
    connect(&m_tray, &QSystemTrayIcon::activated, this, &QtMainWindow::onTrayActivated);
}

void QtMainWindow::buildControls()
{
    auto* central = new ClientArea(twipsRect(0, 0, kWidthTwips, kHeightTwips).size(), this);
    setCentralWidget(central);

    m_lblStatus = new QLabel(central);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setGeometry(twipsRect(60, 135, 4485, 315));

    m_txtStatus = new QPlainTextEdit(central);
    m_txtStatus->setObjectName(QStringLiteral("txtStatus"));
    m_txtStatus->setGeometry(twipsRect(75, 555, 7740, 1935));
    // Typing is discarded: only the program sets the text.
    m_txtStatus->setReadOnly(true);

    m_cmdSetting = new QPushButton(central);
    m_cmdSetting->setObjectName(QStringLiteral("cmdSetting"));
    m_cmdSetting->setGeometry(twipsRect(5835, 2565, 1980, 405));
    connect(m_cmdSetting, &QPushButton::clicked, this, [this] {
        if (m_core.commands())
            m_core.commands()->onSettingsButton();
    });
}

void QtMainWindow::buildMenu()
{
    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    for (std::size_t i = 0; i < kMainMenuItems.size(); ++i) {
        const MenuItemDesign& design = kMainMenuItems[i];
        QAction* action = m_fileMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(design.objectName));
        action->setEnabled(design.enabled);
        action->setCheckable(design.checkable);
        action->setChecked(design.checked);
        m_checked[i] = design.checked;
        const auto entry = static_cast<MenuEntry>(i);
        connect(action, &QAction::triggered, this, [this, entry] { onMenuTriggered(entry); });
        m_actions[i] = action;
    }
}

QRect QtMainWindow::twipsRect(int left, int top, int width, int height) const
{
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    return {twipsToPixels(left, dpiX), twipsToPixels(top, dpiY), twipsToPixels(width, dpiX),
            twipsToPixels(height, dpiY)};
}

void QtMainWindow::watchTrayHost(const QDBusConnection& sessionBus)
{
    m_core.hook().watchTrayHost(sessionBus);
}

void QtMainWindow::setCommands(MainCommands* commands)
{
    m_core.setCommands(commands);
}

void QtMainWindow::ShowProgress(const QString& progress)
{
    m_core.display().ShowProgress(progress);
}

void QtMainWindow::setAttention(const QStringList& reasons)
{
    m_core.display().setAttention(reasons);
}

void QtMainWindow::ShowStatus(const QString& text, StatusIcon iconId)
{
    m_core.display().ShowStatus(text, iconId);
}

void QtMainWindow::flushStatus()
{
    // The tray host learns of the new icon through this thread's event loop:
    // an embedded icon paints there, a StatusNotifierItem host asks for it
    // over D-Bus. Input waits, as it will during the blocking wait.
    QEventLoop loop;
    QTimer::singleShot(kFlushMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtMainWindow::setStatusBoxText(const QString& text)
{
    m_txtStatus->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void QtMainWindow::repaint()
{
    update();
}

void QtMainWindow::setMainIcon(StatusIcon iconId)
{
    m_core.display().setIcon(iconId);
}

void QtMainWindow::AddTrayIcon()
{
    m_core.display().AddTrayIcon();
}

void QtMainWindow::RemoveTrayIcon()
{
    m_core.display().RemoveTrayIcon();
}

void QtMainWindow::HookWindow()
{
    m_core.hook().HookWindow();
}

void QtMainWindow::UnhookWindow()
{
    m_core.hook().UnhookWindow();
}

bool QtMainWindow::takeTaskbarCreated()
{
    return m_core.hook().takeTaskbarCreated();
}

// Qt's answer for the kind of tray its icon uses: a StatusNotifierItem host
// on the session bus (Qt settles on that kind at start, when one is there)
// or else the owner of the X11 system tray selection (XEmbed), looked up
// anew on each call, so that a panel started later is seen.
bool QtMainWindow::trayHostPresent() const
{
    return m_trayPresence ? m_trayPresence() : QSystemTrayIcon::isSystemTrayAvailable();
}

void QtMainWindow::showWindow()
{
    show();
    raise();
}

bool QtMainWindow::isHooked() const
{
    return m_core.hook().isHooked();
}

void QtMainWindow::SetMainCaptions()
{
    m_core.display().setCaption(GetRcString(MessageId::Title));
    m_fileMenu->setTitle(GetRcString(MessageId::MenuFile));
    m_lblStatus->setText(GetRcString(MessageId::StatusLabel));
    m_cmdSetting->setText(GetRcString(MessageId::SettingsWhileRunning));
    m_txtStatus->clear();
    for (std::size_t i = 0; i < kMainMenuItems.size(); ++i)
        m_actions[i]->setText(GetRcString(kMainMenuItems[i].captionId));
}

QAction* QtMainWindow::menuAction(MenuEntry entry) const
{
    return m_actions[indexOf(entry)];
}

void QtMainWindow::setMenuEnabled(MenuEntry entry, bool enabled)
{
    menuAction(entry)->setEnabled(enabled);
}

void QtMainWindow::setMenuCaption(MenuEntry entry, const QString& caption)
{
    menuAction(entry)->setText(caption);
}

bool QtMainWindow::isMenuChecked(MenuEntry entry) const
{
    return m_checked[indexOf(entry)];
}

void QtMainWindow::setMenuChecked(MenuEntry entry, bool checked)
{
    m_checked[indexOf(entry)] = checked;
    menuAction(entry)->setChecked(checked);
}

void QtMainWindow::onMenuTriggered(MenuEntry entry)
{
    // A click toggles a check mark by itself; the mark is the program's to
    // set, so the click's toggle is undone before the command runs.
    QAction* action = menuAction(entry);
    if (action->isCheckable())
        action->setChecked(m_checked[indexOf(entry)]);
    if (m_core.commands())
        m_core.commands()->onMenu(entry);
}

void QtMainWindow::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a left-button press opens the menu; the right button, the
    // second press of a double click and the middle button do nothing.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    m_fileMenu->popup(QCursor::pos());
}

void QtMainWindow::setTimerInterval(int milliseconds)
{
    m_core.setTimerInterval(milliseconds);
}

void QtMainWindow::endProgram(int exitCode)
{
    m_core.endProgram(exitCode);
}

void QtMainWindow::closeEvent(QCloseEvent* event)
{
    // The close is never refused; the program ends with the window.
    if (m_core.commands())
        m_core.commands()->onCloseRequested();
    event->accept();
    QCoreApplication::quit();
}

} // namespace tapemill
