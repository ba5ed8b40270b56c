/*
 * Builds the settings dialog, fills it from the stored values and stores them again when OK passes
 * validation. SettingsTable drives both directions: each Setting names its control, its kind and a
 * member of SettingsValues. showValue and shownValue convert between stored text and that control
 * by kind, finding the control by object name. The constructor must create, lay out and connect
 * the controls before captions and values are set, because those steps look controls up by name
 * and fill the extension and drive lists. The dialog ends only through OK after a successful save,
 * or through the exit button after confirmation.
 */
#include "SettingsDialog.h"

#include "Catalogue.h"
#include "SiteBase.h"
#include "dialogs/DiscardTyping.h"
#include "dialogs/EditionFont.h"
#include "dialogs/NamedWidget.h"
#include "settings/DriveList.h"
#include "settings/ExpectedSize.h"
#include "settings/SettingsTable.h"
#include "settings/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tapemill {

namespace {

// The extension list's choices; a stored choice outside 0 to 5 is ignored by showValue.
constexpr int kExtensionCount = 6;
constexpr qreal kHeadingPoints = 15.75;
constexpr qreal kLinkPoints = 9;
constexpr qreal kDriveListPoints = 9;
constexpr int kPathFieldWidth = 560;
constexpr int kBrowseButtonWidth = 32;
const QColor kRequiredColour(255, 255, 0);

// Keeps the label's family and weight and changes only size and underline.
QLabel* underlinedLabel(QWidget* parent, const char* name, qreal points)
{
    auto* label = named<QLabel>(parent, name);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

// The yellow comes with its own dark text: a dark theme's light text would
// not read on it.
void markRequired(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kRequiredColour);
    palette.setColor(QPalette::Button, kRequiredColour);
    for (const QPalette::ColorRole text : {QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, text, Qt::black);
        palette.setColor(QPalette::Inactive, text, Qt::black);
        // Disabled text is grey, so a disabled required field still looks disabled on yellow.
        palette.setColor(QPalette::Disabled, text, Qt::darkGray);
    }
    field->setPalette(palette);
}

QPushButton* browseButton(QWidget* parent, const char* name)
{
    auto* button = named<QPushButton>(parent, name);
    button->setFixedWidth(kBrowseButtonWidth);
    // With auto-default off, a focused browse button never takes over Return; Return keeps going
    // to OK.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = false)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretchAtEnd)
        layout->addStretch();
    return layout;
}

// A stored flag: "1" checks the box; anything else leaves it clear.
bool isOn(const QString& value)
{
    // Trimmed and read as a number: " 1 " and "01" check the box, "yes" or "2" leave it clear.
    return value.trimmed().toInt() == 1;
}

QString flagOf(const QCheckBox* box)
{
    return box->isChecked() ? kFlagOn : kFlagOff;
}

} // namespace

QString SessionFilesPageAddress()
{
    return GetSiteBase() + QStringLiteral("wme.html");
}

frmSettings::frmSettings(const Platform& platform, SettingsStore& store, const QString& sFrmSettingsTitle,
                         QWidget* parent, FileDialogRunner runFileDialog)
    : ButtonClosedDialog(parent), m_platform(platform), m_store(store), m_runFileDialog(std::move(runFileDialog))
{
    setObjectName(QStringLiteral("frmSettings"));
    createControls();
    layOutControls();
    connectControls();

    // Runs after every control exists, since it walks the children present at that moment.
    ApplyEditionFont(this);
    SetCaptions(sFrmSettingsTitle);
    // Must follow SetCaptions, which fills the extension and drive lists whose items the stored
    // values select.
    LoadDialogValues();
}

void frmSettings::createControls()
{
    lblMustFill = underlinedLabel(this, "lblMustFill", kHeadingPoints);
    fraMode = named<QGroupBox>(this, "fraMode");
    optAlways = named<QRadioButton>(fraMode, "optAlways");
    optTimer = named<QRadioButton>(fraMode, "optTimer");
    // Both options sit in one group box and exclude each other, so checking run once later clears
    // this one.
    optAlways->setChecked(true);

    lblFolder = named<QLabel>(this, "lblFolder");
    txtFolder = named<QLineEdit>(this, "txtFolder");
    cmdRefFolder = browseButton(this, "cmdRefFolder");

    lblFileExtension = named<QLabel>(this, "lblFileExtension");
    cmbFileExtension = named<QComboBox>(this, "cmbFileExtension");
    txtFileExt = named<QLineEdit>(this, "txtFileExt");
    // Shown only while the other-extension choice is selected; see ApplyExtensionRule.
    txtFileExt->hide();

    lblWMEFile = named<QLabel>(this, "lblWMEFile");
    lblWMEURL = underlinedLabel(this, "lblWMEURL", kLinkPoints);
    lblWMEURL->setCursor(Qt::PointingHandCursor);
    txtWMEFile = named<QLineEdit>(this, "txtWMEFile");
    cmdRefWMEFile = browseButton(this, "cmdRefWMEFile");
    lblexpectedFileSize = named<QLabel>(this, "lblexpectedFileSize");
    lblexpectedFileSize->setFrameStyle(QFrame::Box | QFrame::Plain);

    Line1 = named<QFrame>(this, "Line1");
    Line1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    lblOptions = underlinedLabel(this, "lblOptions", kHeadingPoints);
    chkMemoryCard = named<QCheckBox>(this, "chkMemoryCard");
    cmbDrives = named<QComboBox>(this, "cmbDrives");
    // Fixed pitch, so that the padded figures of the drive items line up.
    QFont driveFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    driveFont.setPointSizeF(kDriveListPoints);
    cmbDrives->setFont(driveFont);
    lblWarning = named<QLabel>(this, "lblWarning");
    cmdRefresh = named<QPushButton>(this, "cmdRefresh");
    cmdRefresh->setAutoDefault(false);

    chkLocalFolder = named<QCheckBox>(this, "chkLocalFolder");
    txtLocalFolder = named<QLineEdit>(this, "txtLocalFolder");
    cmdRefLocalFolder = browseButton(this, "cmdRefLocalFolder");
    // Flags that others depend on are not made here. Their boxes must already exist under their
    // control names, because SetCaptions and showValue find every flag's box by name.
    for (const Setting& setting : SettingsTable()) {
        if (setting.kind == SettingKind::Flag && !OthersDependOn(setting))
            m_plainFlags.append(named<QCheckBox>(this, setting.control));
    }

    cmdCancelExit = named<QPushButton>(this, "cmdCancelExit");
    cmdCancelExit->setAutoDefault(false);
    cmdOK = named<QPushButton>(this, "cmdOK");
    // Return anywhere in the dialog presses OK, since no other button is auto-default.
    cmdOK->setDefault(true);

    for (QWidget* field : {static_cast<QWidget*>(txtFolder), static_cast<QWidget*>(cmbFileExtension),
                           static_cast<QWidget*>(txtFileExt), static_cast<QWidget*>(txtWMEFile)})
        markRequired(field);
    for (QLineEdit* path : {txtFolder, txtWMEFile, txtLocalFolder}) {
        path->setMinimumWidth(kPathFieldWidth);
        // The filter is parented to the field and goes with it; these paths change only through
        // the browse buttons.
        new DiscardTyping(path);
    }
}

void frmSettings::layOutControls()
{
    auto* modeLayout = new QVBoxLayout(fraMode);
    modeLayout->addWidget(optAlways);
    modeLayout->addWidget(optTimer);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size and cannot be resized; it shrinks and grows as txtFileExt
    // is hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblMustFill);
    layout->addWidget(fraMode);
    layout->addWidget(lblFolder);
    layout->addLayout(row({txtFolder, cmdRefFolder}));
    layout->addWidget(lblFileExtension);
    // The stretch keeps the list and the extension box together at the left.
    layout->addLayout(row({cmbFileExtension, txtFileExt}, true));
    layout->addWidget(lblWMEFile);
    layout->addWidget(lblWMEURL);
    layout->addLayout(row({txtWMEFile, cmdRefWMEFile}));
    layout->addWidget(lblexpectedFileSize);
    layout->addWidget(Line1);
    layout->addWidget(lblOptions);
    layout->addWidget(chkMemoryCard);
    layout->addLayout(row({cmbDrives, lblWarning, cmdRefresh}, true));
    layout->addWidget(chkLocalFolder);
    layout->addLayout(row({txtLocalFolder, cmdRefLocalFolder}));
    for (QCheckBox* flag : m_plainFlags)
        layout->addWidget(flag);
    // Exit at the left, OK at the right, with the stretch between.
    auto* buttons = row({cmdCancelExit});
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
}

void frmSettings::connectControls()
{
    // Also fires while SetCaptions adds the first item and when LoadDialogValues picks a stored
    // choice.
    connect(cmbFileExtension, &QComboBox::currentIndexChanged, this, &frmSettings::ApplyExtensionRule);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmSettings::RefreshDriveList);
    connect(cmdRefFolder, &QPushButton::clicked, this, &frmSettings::onRefFolder);
    connect(cmdRefLocalFolder, &QPushButton::clicked, this, &frmSettings::onRefLocalFolder);
    connect(cmdRefWMEFile, &QPushButton::clicked, this, &frmSettings::onRefWMEFile);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::onOK);
    connect(cmdCancelExit, &QPushButton::clicked, this, &frmSettings::onCancelExit);
    // A label has no click signal, so the dialog filters the label's mouse releases instead.
    lblWMEURL->installEventFilter(this);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button's release opens the page; the event does not reach the label.
    if (watched == lblWMEURL && event->type() == QEvent::MouseButtonRelease) {
        onWebPage();
        return true;
    }
    return ButtonClosedDialog::eventFilter(watched, event);
}

void frmSettings::SetCaptions(const QString& sFrmSettingsTitle)
{
    setWindowTitle(GetRcString(MessageId::SettingsCaption));
    // Only whether the text is empty matters: the title shown comes from the catalogue either way.
    if (!sFrmSettingsTitle.isEmpty())
        cmdCancelExit->hide();

    lblMustFill->setText(GetRcString(MessageId::RequiredFields));
    fraMode->setTitle(GetRcString(MessageId::ModeFrame));
    optAlways->setText(GetRcString(MessageId::RunAlways));
    optTimer->setText(GetRcString(MessageId::RunOnce));
    lblFolder->setText(GetRcString(MessageId::TargetFolderLabel));
    cmdRefFolder->setText(GetRcString(MessageId::BrowseButton));
    lblFileExtension->setText(GetRcString(MessageId::ExtensionLabel));
    lblWMEFile->setText(GetRcString(MessageId::SessionFileLabel));
    lblWMEURL->setText(GetRcString(MessageId::SessionDownloadLink));
    cmdRefWMEFile->setText(GetRcString(MessageId::SessionFileBrowseButton));
    lblOptions->setText(GetRcString(MessageId::OptionalFields));
    lblWarning->setText(GetRcString(MessageId::SettingsWarning));
    cmdRefresh->setText(GetRcString(MessageId::RefreshDrives));
    cmdRefLocalFolder->setText(GetRcString(MessageId::BrowseButton));
    cmdCancelExit->setText(GetRcString(MessageId::ExitWithoutSettings));
    cmdOK->setText(GetRcString(MessageId::OkButton));
    for (const Setting& setting : SettingsTable()) {
        if (setting.kind == SettingKind::Flag)
            controlOf<QCheckBox>(setting)->setText(GetRcString(*setting.caption));
    }
    // Starts with the text for no session file; LoadDialogValues replaces it when a stored file
    // exists.
    UpdateExpectedSize(QString());

    // Item i is choice i: the index is what is stored and read back.
    for (int choice = 0; choice < kExtensionCount; ++choice)
        cmbFileExtension->addItem(GetRcString(extensionMessage(choice)));
    cmbFileExtension->setCurrentIndex(0);
    // The list is still empty here, so no remembered drive is selected.
    RefreshDriveList();
}

void frmSettings::LoadDialogValues()
{
    const SettingsValues values = ReadValuesToEdit(m_platform, m_store);
    // Each setting's text is read through its member pointer into SettingsValues.
    for (const Setting& setting : SettingsTable())
        showValue(setting, values.*setting.text);
    // Only a stored session file that exists gets a computed size.
    if (!txtWMEFile->text().isEmpty() && m_platform.files.fileExists(txtWMEFile->text()))
        UpdateExpectedSize(txtWMEFile->text());
    // Called directly, because a stored choice of 0, already current, emits no change.
    ApplyExtensionRule();
}

template <typename Control>
Control* frmSettings::controlOf(const Setting& setting) const
{
    // Searches all descendants, so the radio buttons inside fraMode are found; null when no child
    // has that type and name.
    return findChild<Control*>(QString::fromLatin1(setting.control));
}

void frmSettings::showValue(const Setting& setting, const QString& text)
{
    switch (setting.kind) {
    case SettingKind::Path:
    case SettingKind::OtherExtension:
    case SettingKind::SessionFile: controlOf<QLineEdit>(setting)->setText(text); break;
    case SettingKind::Flag: controlOf<QCheckBox>(setting)->setChecked(isOn(text)); break;
    case SettingKind::ExtensionChoice: {
        bool isNumber = false;
        const int extension = text.toInt(&isNumber);
        // A stored "7" or "x" leaves the index at 0, set by SetCaptions.
        if (isNumber && extension >= 0 && extension < kExtensionCount)
            controlOf<QComboBox>(setting)->setCurrentIndex(extension);
        break;
    }
    case SettingKind::CardDrive: {
        auto* drives = controlOf<QComboBox>(setting);
        // Matches the first character, the drive letter; no break, so the last item with that
        // letter is chosen, and empty text selects nothing.
        for (int item = 0; item < drives->count(); ++item) {
            if (!text.isEmpty() && drives->itemText(item).left(1) == text)
                drives->setCurrentIndex(item);
        }
        break;
    }
    case SettingKind::RunMode:
        // The control is the run-once option; run always is chosen from the start.
        controlOf<QRadioButton>(setting)->setChecked(text != kFlagOff);
        break;
    }
}

QString frmSettings::shownValue(const Setting& setting) const
{
    switch (setting.kind) {
    case SettingKind::Path:
    case SettingKind::OtherExtension:
    case SettingKind::SessionFile: return controlOf<QLineEdit>(setting)->text();
    case SettingKind::Flag: return flagOf(controlOf<QCheckBox>(setting));
    case SettingKind::ExtensionChoice: return QString::number(controlOf<QComboBox>(setting)->currentIndex());
    // Only the drive letter is stored; an empty or unselected list gives an empty value.
    case SettingKind::CardDrive: return controlOf<QComboBox>(setting)->currentText().left(1);
    case SettingKind::RunMode: return controlOf<QRadioButton>(setting)->isChecked() ? kFlagOn : kFlagOff;
    }
    // Reached only for a kind outside the enumeration.
    return {};
}

void frmSettings::ApplyExtensionRule()
{
    // The other extension's text is kept whatever the choice.
    if (cmbFileExtension->currentIndex() == kOtherExtensionChoice) {
        txtFileExt->show();
        // Also runs while loading, so a stored other extension opens with the cursor in its box.
        txtFileExt->setFocus();
    } else {
        txtFileExt->hide();
    }
}

void frmSettings::RefreshDriveList()
{
    // Taken before clear(), which empties the current text.
    const QString selectedLetter = cmbDrives->currentText().left(1);
    cmbDrives->clear();
    int selected = -1;
    for (const QString& item : RemovableDriveItems(m_platform.drives)) {
        cmbDrives->addItem(item);
        if (!selectedLetter.isEmpty() && item.left(1) == selectedLetter)
            selected = cmbDrives->count() - 1;
    }
    // Adding to an empty list selects its first item; only the remembered
    // drive stays selected.
    cmbDrives->setCurrentIndex(selected);
}

void frmSettings::UpdateExpectedSize(const QString& sessionFile)
{
    lblexpectedFileSize->setText(ExpectedSizeText(m_platform.files, sessionFile));
    // Paints at once, not when the event loop next gets to it.
    repaint();
}

SettingsValues frmSettings::dialogValues() const
{
    SettingsValues values;
    for (const Setting& setting : SettingsTable())
        values.*setting.text = shownValue(setting);
    return values;
}

QString frmSettings::startFolderFor(const QString& fieldText) const
{
    // An existing field path opens the browser there; otherwise the program folder is the start.
    return m_platform.files.entryExists(fieldText) ? fieldText : m_platform.programFolder;
}

void frmSettings::onRefFolder()
{
    const QString chosen = PickFolder(this, GetRcString(MessageId::TargetFolderHint), startFolderFor(txtFolder->text()), m_platform.drives,
                                      m_runFileDialog);
    // An empty result, from cancelling or from a folder no drive holds, leaves the target folder
    // as it was.
    if (!chosen.isEmpty())
        txtFolder->setText(chosen);
}

void frmSettings::onRefLocalFolder()
{
    // The result is written even when empty, so cancelling clears the local folder.
    txtLocalFolder->setText(PickFolder(this, GetRcString(MessageId::LocalFolderMissing), startFolderFor(txtLocalFolder->text()),
                                       m_platform.drives, m_runFileDialog));
}

void frmSettings::onRefWMEFile()
{
    // An empty field starts at the program folder; PickFile falls back to the home folder when the
    // path does not exist.
    const QString start = txtWMEFile->text().isEmpty() ? m_platform.programFolder : txtWMEFile->text();
    txtWMEFile->setText(PickFile(start, m_platform.drives, m_runFileDialog));
    // The size is recomputed from whatever PickFile left, an empty name after a cancel included.
    UpdateExpectedSize(txtWMEFile->text());
}

void frmSettings::showCritical(const QString& text)
{
    m_platform.messageBoxes.show(text, windowTitle(), MessageIcon::Critical, MessageButtons::Ok);
}

void frmSettings::onOK()
{
    // Trimmed before dialogValues reads them, so validation, the store and the fields all see the
    // same text.
    txtFolder->setText(TrimBlanks(txtFolder->text()));
    txtFileExt->setText(TrimBlanks(txtFileExt->text()));
    txtWMEFile->setText(TrimBlanks(txtWMEFile->text()));

    const SettingsValues values = dialogValues();
    const QString problem = ValidateSettings(m_platform, values);
    // The dialog stays open with the values as typed until a check passes.
    if (!problem.isEmpty()) {
        showCritical(problem);
        return;
    }
    // Closing as if saved would send start-up round the dialog again without a word.
    if (!WriteSettingsValues(m_store, values)) {
        // The message names the settings file, so the user can look for it.
        showCritical(GetRcText(MessageId::SettingsNotSaved, {m_store.settingsFilePath()}));
        return;
    }
    finish(Accepted);
}

void frmSettings::onCancelExit()
{
    const MessageAnswer answer = m_platform.messageBoxes.show(GetRcString(MessageId::ReallyExit), GetRcString(MessageId::Title),
                                                              MessageIcon::None, MessageButtons::OkCancel);
    // Any answer but OK keeps the dialog open.
    if (answer != MessageAnswer::Ok)
        return;
    // Read by RunSettingsDialog after exec returns.
    m_exitRequested = true;
    finish(Rejected);
}

void frmSettings::onWebPage()
{
    m_platform.desktop.openUrl(SessionFilesPageAddress());
}

bool RunSettingsDialog(const Platform& platform, SettingsStore& store, const QString& sFrmSettingsTitle,
                       QWidget* parent)
{
    frmSettings dialog(platform, store, sFrmSettingsTitle, parent);
    // exec's result is not used: the caller learns only whether exit was confirmed, false after
    // OK.
    dialog.exec();
    return dialog.exitRequested();
}

} // namespace tapemill
