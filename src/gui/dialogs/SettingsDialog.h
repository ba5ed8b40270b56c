#pragma once

#include "Platform.h"
#include "dialogs/ButtonClosedDialog.h"
#include "dialogs/Pickers.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsValues.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tapemill {

// The address of the page of the product web site that offers further
// session files.
QString SessionFilesPageAddress();

// The settings dialog. It reads every value from the store when it is
// created; exec() returns Accepted after OK with settings that passed
// validation and were saved, Rejected when the user confirmed the exit
// button (exitRequested() then tells the caller to end the program). There
// is no other way out. The exit button is shown only when the title handed
// in is empty (at start-up).
class frmSettings : public ButtonClosedDialog {
    Q_OBJECT
public:
    frmSettings(const Platform& platform, SettingsStore& store, const QString& sFrmSettingsTitle,
                QWidget* parent = nullptr, FileDialogRunner runFileDialog = ExecFileDialog);

    bool exitRequested() const { return m_exitRequested; }

protected:
    // Clicks on the web-page label.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void connectControls();

    void SetCaptions(const QString& sFrmSettingsTitle);
    void LoadDialogValues();
    void ApplyExtensionRule();
    void RefreshDriveList();
    void UpdateExpectedSize(const QString& sessionFile);
    // What SaveSettings writes: the dialog's values.
    SettingsValues dialogValues() const;
    // A setting's control, found by its object name.
    template <typename Control>
    Control* controlOf(const Setting& setting) const;
    void showValue(const Setting& setting, const QString& text);
    QString shownValue(const Setting& setting) const;

    void onRefFolder();
    void onRefLocalFolder();
    void onRefWMEFile();
    void onOK();
    void onCancelExit();
    void onWebPage();

    // The folder a folder browser opens at for a field's text.
    QString startFolderFor(const QString& fieldText) const;
    void showCritical(const QString& text);

    Platform m_platform;
    SettingsStore& m_store;
    FileDialogRunner m_runFileDialog;
    bool m_exitRequested = false;

    QLabel* lblMustFill = nullptr;
    QGroupBox* fraMode = nullptr;
    QRadioButton* optAlways = nullptr;
    QRadioButton* optTimer = nullptr;
    QLabel* lblFolder = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdRefFolder = nullptr;
    QLabel* lblFileExtension = nullptr;
    QComboBox* cmbFileExtension = nullptr;
    QLineEdit* txtFileExt = nullptr;
    QLabel* lblWMEFile = nullptr;
    QLabel* lblWMEURL = nullptr;
    QLineEdit* txtWMEFile = nullptr;
    QPushButton* cmdRefWMEFile = nullptr;
    QLabel* lblexpectedFileSize = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* lblOptions = nullptr;
    QCheckBox* chkMemoryCard = nullptr;
    QComboBox* cmbDrives = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QCheckBox* chkLocalFolder = nullptr;
    QLineEdit* txtLocalFolder = nullptr;
    QPushButton* cmdRefLocalFolder = nullptr;
    QList<QCheckBox*> m_plainFlags; // the flags no other setting depends on
    QPushButton* cmdCancelExit = nullptr;
    QPushButton* cmdOK = nullptr;
};

// Shows the settings dialog modally; true when the user left it through the
// exit button and confirmed, which asks the caller to end the program.
bool RunSettingsDialog(const Platform& platform, SettingsStore& store, const QString& sFrmSettingsTitle,
                       QWidget* parent = nullptr);

} // namespace tapemill
