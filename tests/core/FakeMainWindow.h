#pragma once

#include "MainWindowView.h"
#include "Power.h"
#include "ProgramDialogs.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

namespace tapemill::test {

struct ShownStatus {
    QString text;
    StatusIcon iconId;
};

// The main window as the tests see it: it records what the program shows and
// holds the menu's states. Hooking takes the power lock as the real one does.
class FakeMainWindow : public MainWindowView {
public:
    explicit FakeMainWindow(Power& power);

    void ShowStatus(const QString& text, StatusIcon iconId) override
    {
        statuses.append({text, iconId});
        if (onShowStatus)
            onShowStatus(text);
    }
    void setCommands(MainCommands* commands) override { this->commands = commands; }
    void ShowProgress(const QString& progress) override { progressLines.append(progress); }
    void setAttention(const QStringList& reasons) override { attention = reasons; }
    void setStatusBoxText(const QString& text) override
    {
        statusBox = text;
        statusBoxHistory.append(text);
    }
    void repaint() override {}
    void setMainIcon(StatusIcon iconId) override { mainIcon = iconId; }
    void AddTrayIcon() override;
    void RemoveTrayIcon() override;
    void HookWindow() override;
    void UnhookWindow() override;
    bool takeTaskbarCreated() override;
    bool trayHostPresent() const override { return trayHost; }
    void showWindow() override { windowShown = true; }
    void SetMainCaptions() override;
    void setMenuEnabled(MenuEntry entry, bool enabled) override { menuEnabled[entry] = enabled; }
    void setMenuCaption(MenuEntry entry, const QString& caption) override { menuCaption[entry] = caption; }
    bool isMenuChecked(MenuEntry entry) const override { return menuChecked.value(entry); }
    void setMenuChecked(MenuEntry entry, bool checked) override { menuChecked[entry] = checked; }
    void setTimerInterval(int milliseconds) override { timerInterval = milliseconds; }
    void endProgram(int exitCode) override { endedWith = exitCode; }

    QStringList statusTexts() const;
    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last().text; }

    Power& power;
    MainCommands* commands = nullptr;
    QList<ShownStatus> statuses;
    QString statusBox;
    QStringList statusBoxHistory;
    QStringList progressLines;
    QStringList attention; // what needs the user, as last shown
    std::optional<StatusIcon> mainIcon;
    int trayAdds = 0;
    bool inTray = false;
    bool hooked = false;
    bool taskbarCreated = false;
    bool trayHost = true;
    bool windowShown = false; // until AddTrayIcon hides it
    bool captionsSet = false;
    QMap<MenuEntry, bool> menuEnabled;
    QMap<MenuEntry, QString> menuCaption;
    QMap<MenuEntry, bool> menuChecked;
    int timerInterval = 0;
    std::optional<int> endedWith;
    // Runs on every status shown, as a user's click while it is on screen.
    std::function<void(const QString&)> onShowStatus;
};

// The start-up dialogs, answered by the test.
class FakeDialogs : public ProgramDialogs {
public:
    bool runSettingsDialog(const QString& title, const QString& validationMessage) override;
    void reportUnreadableSettings(const QString& message) override;
    StartTimeChoice runStartTimeDialog() override;

    // Runs while the settings dialog is open (the user's editing); its result
    // says whether the user left through the exit button. Without one the
    // dialog is left by its exit button, so that a test cannot loop.
    std::function<bool()> onSettingsDialog;
    StartTimeChoice startTime;
    QStringList settingsTitles;
    QStringList validationMessages;
    QStringList unreadableReports;
    int startTimeDialogs = 0;
};

} // namespace tapemill::test
