#pragma once

#include "MainWindowView.h"
#include "tray/WidgetTrayHost.h"
#include "window/MainMenuLayout.h"
#include "window/MainViewCore.h"

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <array>
#include <functional>

class QAction;
class QDBusConnection;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace tapemill {

// The main window frmMain with its tray icon. It only shows what the program
// logic tells it and passes ticks, menu picks, the settings button and close
// requests on to the commands.
class QtMainWindow : public QMainWindow, public MainWindowView {
    Q_OBJECT
public:
    // The size, in twips, of the window's area below the menu bar.
    static constexpr int kWidthTwips = 7995;
    static constexpr int kHeightTwips = 3090;
    // How long flushStatus lets the tray host catch up.
    static constexpr int kFlushMs = 150;

    QtMainWindow(MainState& state, Power& power, ProcessExit exitProcess = exitProcessNow,
                 QWidget* parent = nullptr);

    // Lets the hook notice the tray host appearing anew on that bus.
    void watchTrayHost(const QDBusConnection& sessionBus);
    // Whether a tray host is there, for tests that play one; Qt's answer
    // otherwise.
    void setTrayPresence(std::function<bool()> presence) { m_trayPresence = std::move(presence); }

    void setCommands(MainCommands* commands) override;
    void ShowStatus(const QString& text, StatusIcon iconId) override;
    void flushStatus() override;
    void ShowProgress(const QString& progress) override;
    void setAttention(const QStringList& reasons) override;
    void setStatusBoxText(const QString& text) override;
    void repaint() override;
    void setMainIcon(StatusIcon iconId) override;
    void AddTrayIcon() override;
    void RemoveTrayIcon() override;
    void HookWindow() override;
    void UnhookWindow() override;
    bool takeTaskbarCreated() override;
    bool trayHostPresent() const override;
    void showWindow() override;
    void SetMainCaptions() override;
    void setMenuEnabled(MenuEntry entry, bool enabled) override;
    void setMenuCaption(MenuEntry entry, const QString& caption) override;
    bool isMenuChecked(MenuEntry entry) const override;
    void setMenuChecked(MenuEntry entry, bool checked) override;
    void setTimerInterval(int milliseconds) override;
    void endProgram(int exitCode) override;

    QMenu* fileMenu() const { return m_fileMenu; }
    QAction* menuAction(MenuEntry entry) const;
    QSystemTrayIcon& trayIcon() { return m_tray; }
    int timerInterval() const { return m_core.timerInterval(); }
    bool isHooked() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void onMenuTriggered(MenuEntry entry);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    QRect twipsRect(int left, int top, int width, int height) const;

    QSystemTrayIcon m_tray;
    std::function<bool()> m_trayPresence;
    WidgetTrayHost m_trayHost;
    MainViewCore m_core;
    QLabel* m_lblStatus = nullptr;
    QPlainTextEdit* m_txtStatus = nullptr;
    QPushButton* m_cmdSetting = nullptr;
    QMenu* m_fileMenu = nullptr;
    std::array<QAction*, kMainMenuItems.size()> m_actions{};
    std::array<bool, kMainMenuItems.size()> m_checked{};
};

} // namespace tapemill
