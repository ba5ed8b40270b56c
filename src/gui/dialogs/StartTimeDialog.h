#pragma once

#include "Platform.h"
#include "dialogs/ButtonClosedDialog.h"
#include "schedule/StartTimeChoice.h"
#include "schedule/WaitingTime.h"
#include "settings/SettingsStore.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tapemill {

// The start-time dialog of the run-once mode: asks for the clock time at
// which conversion begins, shows the current time and the waiting time live,
// and remembers a proposal for the next run. It is left only through Run,
// Run Now or Exit; choice() tells which and the start it gives.
class frmTime : public ButtonClosedDialog {
    Q_OBJECT
public:
    frmTime(const Platform& platform, SettingsStore& store, QWidget* parent = nullptr);

    StartTimeChoice choice() const { return m_choice; }

    // Refreshes the current time and the waiting time; runs every second and
    // on every change of the two time fields.
    void UpdateWaitingTime();

private:
    void createControls();
    void layOutControls();
    void connectControls();

    void ApplyTimeTexts();
    void LoadDefaultStartTime();
    void SaveDefaultStartTime();

    void onRun();
    void onRunNow();
    void onExit();

    void showError(const QString& text);
    // Ends the dialog with its result for the main window.
    void leave(const StartTimeChoice& choice, int result);

    Platform m_platform;
    SettingsStore& m_store;
    StartTimeChoice m_choice;
    WaitingTime m_wait;

    QLabel* lblTitle = nullptr;
    QLabel* lblCurrentTime = nullptr;
    QLabel* lblStartTime = nullptr;
    QLineEdit* txtHH = nullptr;
    QLabel* lblColon = nullptr;
    QLineEdit* txtMM = nullptr;
    QLabel* lblMemo = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdRunAtNow = nullptr;
    QGroupBox* fraDefault = nullptr;
    QRadioButton* opt0 = nullptr;
    QRadioButton* opt1 = nullptr;
    QTimer* Timer1 = nullptr;
};

// Shows the start-time dialog modally and returns how it was left.
StartTimeChoice RunStartTimeDialog(const Platform& platform, SettingsStore& store, QWidget* parent = nullptr);

} // namespace tapemill
