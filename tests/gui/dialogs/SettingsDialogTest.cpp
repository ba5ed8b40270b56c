#include "Catalogue.h"
#include "FakePlatform.h"
#include "dialogs/SettingsDialog.h"
#include "session/SessionFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tapemill;

namespace {

const QString kProgramSession = QStringLiteral("C:\\Tapemill\\PPC2002.WME");
const QString kSmallSession = QStringLiteral("C:\\Tapemill\\PPC2002SMALL.WME");
const QString kTwoBitrates = QStringLiteral("<a bitrate=\"64000\"/><v bitrate=\"300000\"/>");

// What the test's stand-in for the file dialog was shown.
struct ShownFileDialog {
    QString title;
    QString folder;
    QStringList filters;
    QFileDialog::FileMode mode;
};

QString expectedSize(const QString& video, const QString& audio, const QString& megabytes)
{
    return GetRcText(MessageId::ExpectedSize, {video, audio, megabytes});
}

} // namespace

// C: fixed with the program folder and C:\Rec, E: a removable drive with
// 123 of 488 MB free.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.drives.addDrive(u'E', DriveType::Removable, 123, 488);
        QDir().mkpath(fake.native(QStringLiteral("C:\\Rec")));
    }

    std::unique_ptr<frmSettings> open(const QString& title = QString())
    {
        auto runner = [this](QFileDialog& dialog) {
            shownDialogs.append({dialog.windowTitle(), dialog.directory().absolutePath(), dialog.nameFilters(),
                                 dialog.fileMode()});
            return pickerAnswer;
        };
        auto dialog = std::make_unique<frmSettings>(fake.platform(), store, title, nullptr, runner);
        dialog->show();
        return dialog;
    }

    void writeSession(const QString& path, const QString& text) { WriteSessionText(fake.files, path, text); }

    // A stored set that passes validation.
    void storeValidSet()
    {
        writeSession(kProgramSession, kTwoBitrates);
        store.WriteSetting(key::kTargetFolder, QStringLiteral("C:\\Rec"));
        store.WriteSetting(key::kExtIndex, QStringLiteral("0"));
        store.WriteSetting(key::kSessionFile, kProgramSession);
    }

    template <typename Widget>
    static Widget* control(const frmSettings& dialog, const char* name)
    {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QLineEdit* field(const frmSettings& dialog, const char* name) { return control<QLineEdit>(dialog, name); }
    static void click(const frmSettings& dialog, const char* name) { control<QAbstractButton>(dialog, name)->click(); }
    static QString sizeLabel(const frmSettings& dialog)
    {
        return control<QLabel>(dialog, "lblexpectedFileSize")->text();
    }

    QString stored(int key) const { return store.ReadSetting(key, QStringLiteral("<none>")); }
    QByteArray settingsFile() const { return fake.readFile(store.settingsFilePath()); }

    test::FakePlatform fake;
    SettingsStore store{fake.files, fake.programFolder};
    QStringList pickerAnswer; // Linux paths the stand-in chooses; none is a cancel
    QList<ShownFileDialog> shownDialogs;
};

TEST_F(SettingsDialogTest, FirstRunShowsTheDefaults)
{
    struct Case {
        const char* sessionFileWritten; // before this opening; "" for none
        QString expectedSession;
    } cases[] = {
        {"", QString()},
        {"C:\\Tapemill\\PPC2002.WME", kProgramSession},
        {"C:\\Tapemill\\PPC2002SMALL.WME", kSmallSession},
    };
    for (const Case& c : cases) {
        if (*c.sessionFileWritten)
            writeSession(QString::fromLatin1(c.sessionFileWritten), kTwoBitrates);
        const auto dialog = open();
        EXPECT_EQ(field(*dialog, "txtFolder")->text(), fake.programFolder);
        EXPECT_EQ(control<QComboBox>(*dialog, "cmbFileExtension")->currentText(), QStringLiteral("mpg"));
        EXPECT_TRUE(field(*dialog, "txtFileExt")->isHidden());
        EXPECT_EQ(field(*dialog, "txtWMEFile")->text(), c.expectedSession);
        EXPECT_EQ(sizeLabel(*dialog), c.expectedSession.isEmpty() ? expectedSize("-", "-", "-")
                                                                  : expectedSize("300000", "64000", "159"));
        for (const char* box : {"chkMemoryCard", "chkLocalFolder", "chkDeleteAfterConvert"})
            EXPECT_FALSE(control<QCheckBox>(*dialog, box)->isChecked()) << box;
        EXPECT_EQ(control<QComboBox>(*dialog, "cmbDrives")->currentIndex(), -1);
        EXPECT_TRUE(control<QRadioButton>(*dialog, "optAlways")->isChecked());
        EXPECT_FALSE(control<QPushButton>(*dialog, "cmdCancelExit")->isHidden());
    }
}

TEST_F(SettingsDialogTest, ShowsEveryCaption)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), GetRcString(MessageId::SettingsCaption));
    const std::pair<const char*, int> captions[] = {
        {"lblMustFill", 41}, {"lblFolder", 2},  {"lblFileExtension", 4}, {"lblWMEFile", 5},
        {"lblWMEURL", 40},   {"lblOptions", 42}, {"lblWarning", 11},
    };
    for (const auto& [name, id] : captions)
        EXPECT_EQ(control<QLabel>(*dialog, name)->text(), GetRcString(MessageId(id))) << name;
    const std::pair<const char*, int> buttons[] = {
        {"optAlways", 15},     {"optTimer", 16},       {"cmdRefFolder", 3},          {"cmdRefWMEFile", 6},
        {"chkMemoryCard", 9},  {"cmdRefresh", 10},     {"chkLocalFolder", 19},       {"cmdRefLocalFolder", 3},
        {"chkDeleteAfterConvert", 18}, {"cmdCancelExit", 12}, {"cmdOK", 8},
    };
    for (const auto& [name, id] : buttons)
        EXPECT_EQ(control<QAbstractButton>(*dialog, name)->text(), GetRcString(MessageId(id))) << name;
    QStringList extensions;
    for (int i = 0; i < control<QComboBox>(*dialog, "cmbFileExtension")->count(); ++i)
        extensions << control<QComboBox>(*dialog, "cmbFileExtension")->itemText(i);
    EXPECT_EQ(extensions, QStringList({"mpg", "mpeg", "avi", "asf", "wmv", GetRcString(extensionMessage(5))}));
}

TEST_F(SettingsDialogTest, RequiredFieldsAreYellowAndHeadingsUnderlined)
{
    // A dark theme: light text on dark fields.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Base, Qt::black);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    const auto dialog = open();
    QApplication::setPalette(before);
    for (const char* name : {"txtFolder", "txtFileExt", "txtWMEFile", "cmbFileExtension"}) {
        const QPalette palette = control<QWidget>(*dialog, name)->palette();
        EXPECT_EQ(palette.color(QPalette::Base), QColor(255, 255, 0)) << name;
        EXPECT_EQ(palette.color(QPalette::Text), QColor(Qt::black)) << name << ": readable on the yellow";
        EXPECT_EQ(palette.color(QPalette::ButtonText), QColor(Qt::black)) << name;
    }
    EXPECT_NE(field(*dialog, "txtLocalFolder")->palette().color(QPalette::Base), QColor(255, 255, 0));

    for (const auto& [name, points] : {std::pair{"lblMustFill", 15.75}, {"lblOptions", 15.75}, {"lblWMEURL", 9.0}}) {
        const QFont font = control<QLabel>(*dialog, name)->font();
        EXPECT_TRUE(font.underline()) << name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), points) << name;
        EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif")) << name;
    }
    const QFont drives = control<QComboBox>(*dialog, "cmbDrives")->font();
    EXPECT_EQ(drives.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(drives.pointSizeF(), 9.0);
}

TEST_F(SettingsDialogTest, OpenedFromTheMainWindowHasNoExitAndNoOtherWayOut)
{
    const auto dialog = open(GetRcString(MessageId::AvailableWhenRerun));
    EXPECT_TRUE(control<QPushButton>(*dialog, "cmdCancelExit")->isHidden());
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    dialog->reject();
    dialog->close();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SettingsDialogTest, ExitAsksAndEndsWithoutSaving)
{
    const auto dialog = open();
    fake.messageBoxes.queueAnswer(MessageAnswer::Cancel);
    click(*dialog, "cmdCancelExit");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->exitRequested());
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    const test::ShownMessage& box = fake.messageBoxes.shown()[0];
    EXPECT_EQ(box.text, GetRcString(MessageId::ReallyExit));
    EXPECT_EQ(box.caption, GetRcString(MessageId::Title));
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);

    fake.messageBoxes.queueAnswer(MessageAnswer::Ok);
    click(*dialog, "cmdCancelExit");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->exitRequested());
    EXPECT_FALSE(fake.fileExists(store.settingsFilePath()));
}

TEST_F(SettingsDialogTest, OtherShowsTheExtensionBoxWithItsLastText)
{
    storeValidSet();
    store.WriteSetting(key::kOtherExt, QStringLiteral("m2p"));
    const auto dialog = open();
    auto* extensions = control<QComboBox>(*dialog, "cmbFileExtension");
    QLineEdit* other = field(*dialog, "txtFileExt");
    EXPECT_TRUE(other->isHidden());
    extensions->setCurrentIndex(5);
    EXPECT_FALSE(other->isHidden());
    EXPECT_EQ(other->text(), QStringLiteral("m2p"));
    extensions->setCurrentIndex(2);
    EXPECT_TRUE(other->isHidden());

    click(*dialog, "cmdOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(key::kExtIndex), QStringLiteral("2"));
    EXPECT_EQ(stored(key::kOtherExt), QStringLiteral("m2p"));
}

TEST_F(SettingsDialogTest, LoadsStoredValuesAndFallsBackForOddOnes)
{
    fake.drives.addDrive(u'G', DriveType::Removable);
    storeValidSet();
    const std::pair<int, const char*> values[] = {
        {key::kExtIndex, "5"}, {key::kUseMemoryCard, "1"}, {key::kCardDrive, "G"},   {key::kUseLocalFolder, "1"},
        {key::kLocalFolder, "C:\\Out"}, {key::kRunMode, "1"}, {key::kDeleteSource, "1"},
    };
    for (const auto& [key, value] : values)
        store.WriteSetting(key, QString::fromLatin1(value));
    {
        const auto dialog = open();
        EXPECT_FALSE(field(*dialog, "txtFileExt")->isHidden());
        for (const char* box : {"chkMemoryCard", "chkLocalFolder", "chkDeleteAfterConvert"})
            EXPECT_TRUE(control<QCheckBox>(*dialog, box)->isChecked()) << box;
        EXPECT_TRUE(control<QComboBox>(*dialog, "cmbDrives")->currentText().startsWith(u'G'));
        EXPECT_EQ(field(*dialog, "txtLocalFolder")->text(), QStringLiteral("C:\\Out"));
        EXPECT_TRUE(control<QRadioButton>(*dialog, "optTimer")->isChecked());
    }
    const std::pair<int, const char*> odd[] = {
        {key::kExtIndex, "9"}, {key::kUseMemoryCard, "x"}, {key::kUseLocalFolder, "2"}, {key::kDeleteSource, ""},
    };
    for (const auto& [key, value] : odd)
        store.WriteSetting(key, QString::fromLatin1(value));
    const auto dialog = open();
    EXPECT_EQ(control<QComboBox>(*dialog, "cmbFileExtension")->currentIndex(), 0);
    for (const char* box : {"chkMemoryCard", "chkLocalFolder", "chkDeleteAfterConvert"})
        EXPECT_FALSE(control<QCheckBox>(*dialog, box)->isChecked()) << box;
}

TEST_F(SettingsDialogTest, CancellingEachPicker)
{
    storeValidSet();
    store.WriteSetting(key::kLocalFolder, QStringLiteral("C:\\Out"));
    const auto dialog = open();

    click(*dialog, "cmdRefFolder");
    EXPECT_EQ(field(*dialog, "txtFolder")->text(), QStringLiteral("C:\\Rec"));
    click(*dialog, "cmdRefLocalFolder");
    EXPECT_EQ(field(*dialog, "txtLocalFolder")->text(), QString());
    click(*dialog, "cmdRefWMEFile");
    EXPECT_EQ(field(*dialog, "txtWMEFile")->text(), QString());
    EXPECT_EQ(sizeLabel(*dialog), expectedSize("-", "-", "-"));

    ASSERT_EQ(shownDialogs.size(), 3);
    EXPECT_EQ(shownDialogs[0].title, GetRcString(MessageId::TargetFolderHint));
    EXPECT_EQ(shownDialogs[0].folder, QDir(fake.native(QStringLiteral("C:\\Rec"))).absolutePath());
    EXPECT_EQ(shownDialogs[0].mode, QFileDialog::Directory);
    // C:\Out does not exist: the browser starts at the program's folder.
    EXPECT_EQ(shownDialogs[1].folder, QDir(fake.native(fake.programFolder)).absolutePath());
    EXPECT_EQ(shownDialogs[2].filters, QStringList({GetRcString(MessageId::SessionFileFilter), QStringLiteral("(*.mpeg)")}));
    EXPECT_EQ(shownDialogs[2].folder, QDir(fake.native(fake.programFolder)).absolutePath());
}

TEST_F(SettingsDialogTest, ChosenPathsComeBackAsWindowsPaths)
{
    storeValidSet();
    QDir().mkpath(fake.native(QStringLiteral("C:\\Rec2")));
    const auto dialog = open();

    pickerAnswer = {fake.native(QStringLiteral("C:\\Rec2"))};
    click(*dialog, "cmdRefFolder");
    EXPECT_EQ(field(*dialog, "txtFolder")->text(), QStringLiteral("C:\\Rec2"));

    pickerAnswer = {QStringLiteral("/no/drive/holds/this")};
    click(*dialog, "cmdRefFolder");
    EXPECT_EQ(field(*dialog, "txtFolder")->text(), QStringLiteral("C:\\Rec2"));

    writeSession(QStringLiteral("C:\\Rec2\\b.wme"), QStringLiteral("<a bitrate=\"64000\"/>"));
    pickerAnswer = {fake.native(QStringLiteral("C:\\Rec2\\b.wme"))};
    click(*dialog, "cmdRefWMEFile");
    EXPECT_EQ(field(*dialog, "txtWMEFile")->text(), QStringLiteral("C:\\Rec2\\b.wme"));
    EXPECT_EQ(sizeLabel(*dialog), expectedSize("0", "64000", "31"));
}

TEST_F(SettingsDialogTest, ExpectedSizeForTheBitrates)
{
    struct Case {
        const char* session;
        const char* video;
        const char* audio;
        const char* megabytes;
    } cases[] = {
        {"<none/>", "0", "0", "3"},
        {"<a bitrate=\"64000\"/><v bitrate=\"300000\"/>", "300000", "64000", "159"},
        {"<a bitrate=\"64000\"/><v/>", "0", "64000", "31"},
    };
    const auto dialog = open();
    for (const Case& c : cases) {
        writeSession(kProgramSession, QString::fromLatin1(c.session));
        pickerAnswer = {fake.native(kProgramSession)};
        click(*dialog, "cmdRefWMEFile");
        EXPECT_EQ(sizeLabel(*dialog), expectedSize(c.video, c.audio, c.megabytes)) << c.session;
    }
}

TEST_F(SettingsDialogTest, OkTrimsBlanksButKeepsThemAroundTheLocalFolder)
{
    storeValidSet();
    const auto dialog = open();
    control<QComboBox>(*dialog, "cmbFileExtension")->setCurrentIndex(5);
    field(*dialog, "txtFolder")->setText(QStringLiteral("  C:\\Rec "));
    field(*dialog, "txtFileExt")->setText(QStringLiteral(" m2p  "));
    field(*dialog, "txtWMEFile")->setText(QStringLiteral(" ") + kProgramSession + QStringLiteral("  "));
    field(*dialog, "txtLocalFolder")->setText(QStringLiteral("C:\\Out  "));
    click(*dialog, "cmdOK");

    ASSERT_FALSE(dialog->isVisible()) << fake.messageBoxes.shown().value(0).text.toStdString();
    EXPECT_EQ(field(*dialog, "txtFolder")->text(), QStringLiteral("C:\\Rec"));
    EXPECT_EQ(field(*dialog, "txtFileExt")->text(), QStringLiteral("m2p"));
    EXPECT_EQ(field(*dialog, "txtWMEFile")->text(), kProgramSession);
    EXPECT_EQ(field(*dialog, "txtLocalFolder")->text(), QStringLiteral("C:\\Out  "));
    const QByteArray file = settingsFile();
    EXPECT_TRUE(file.contains("0=C:\\Rec\r\n"));
    EXPECT_TRUE(file.contains("2=m2p\r\n"));
    EXPECT_TRUE(file.contains("3=" + kProgramSession.toUtf8() + "\r\n"));
    EXPECT_TRUE(file.contains("13=C:\\Out  \r\n"));
}

TEST_F(SettingsDialogTest, OkSavesEveryKeyInItsOrder)
{
    writeSession(kProgramSession, kTwoBitrates);
    const auto dialog = open();
    click(*dialog, "cmdOK");
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(settingsFile(),
              QByteArray("[Do Not Edit]\r\n0=C:\\Tapemill\r\n1=0\r\n2=\r\n3=C:\\Tapemill\\PPC2002.WME\r\n"
                         "11=0\r\n4=0\r\n5=\r\n12=0\r\n13=\r\n6=0\r\n"
                         "[Desktop]\r\nNotifications=1\r\n"));
}

TEST_F(SettingsDialogTest, RefusedSettingsAreShownAndNothingIsWritten)
{
    writeSession(kProgramSession, kTwoBitrates);
    const auto dialog = open();
    field(*dialog, "txtFolder")->setText(QStringLiteral("C:\\NoSuchFolder"));
    click(*dialog, "cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    const test::ShownMessage& box = fake.messageBoxes.shown()[0];
    EXPECT_EQ(box.text, GetRcString(MessageId::TargetFolderIncorrect));
    EXPECT_EQ(box.caption, GetRcString(MessageId::SettingsCaption));
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    EXPECT_EQ(field(*dialog, "txtFolder")->text(), QStringLiteral("C:\\NoSuchFolder"));
    EXPECT_FALSE(fake.fileExists(store.settingsFilePath()));
}

TEST_F(SettingsDialogTest, SettingsThatCannotBeSavedKeepTheDialogOpen)
{
    storeValidSet();
    QFile::setPermissions(fake.native(store.settingsFilePath()), QFileDevice::ReadOwner);
    const auto dialog = open();
    click(*dialog, "cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, GetRcText(MessageId::SettingsNotSaved, {store.settingsFilePath()}));
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::Critical);
}

TEST_F(SettingsDialogTest, DriveListShowsRemovableDrivesOnly)
{
    fake.drives.addDrive(u'D', DriveType::CdRom);
    fake.drives.addDrive(u'F', DriveType::Removable);
    fake.drives.setNoMedium(u'F');
    fake.drives.addDrive(u'H', DriveType::Fixed);
    const auto dialog = open();
    auto* drives = control<QComboBox>(*dialog, "cmbDrives");
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->itemText(0), QStringLiteral("E:\\   (Free:    123 MB   / Total:    488 MB)"));
    EXPECT_EQ(drives->itemText(0).size(), 44);
    EXPECT_EQ(drives->itemText(1), QStringLiteral("F:\\   (Free:      0 MB   / Total:      0 MB)"));
}

TEST_F(SettingsDialogTest, CardTransferCanBeSavedWhileTheCardIsOut)
{
    storeValidSet();
    store.WriteSetting(key::kUseMemoryCard, QStringLiteral("1"));
    store.WriteSetting(key::kCardDrive, QStringLiteral("E"));
    fake.drives.setNoMedium(u'E');
    const auto dialog = open();
    auto* drives = control<QComboBox>(*dialog, "cmbDrives");
    click(*dialog, "cmdRefresh");
    EXPECT_EQ(drives->currentText(), QStringLiteral("E:\\   (Free:      0 MB   / Total:      0 MB)"));
    click(*dialog, "cmdOK");
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(key::kCardDrive), QStringLiteral("E"));
}

TEST_F(SettingsDialogTest, RefreshDropsAVanishedDrive)
{
    storeValidSet();
    fake.drives.addDrive(u'F', DriveType::Removable);
    store.WriteSetting(key::kCardDrive, QStringLiteral("E"));
    const auto dialog = open();
    auto* drives = control<QComboBox>(*dialog, "cmbDrives");
    ASSERT_TRUE(drives->currentText().startsWith(u'E'));

    // A drive without a medium stays listed and selected.
    fake.drives.setNoMedium(u'E');
    click(*dialog, "cmdRefresh");
    EXPECT_TRUE(drives->currentText().startsWith(u'E'));

    fake.drives.setType(u'E', DriveType::NoRootDir);
    click(*dialog, "cmdRefresh");
    EXPECT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->currentIndex(), -1);

    control<QCheckBox>(*dialog, "chkMemoryCard")->setChecked(true);
    click(*dialog, "cmdOK");
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, GetRcString(MessageId::CardDriveMissing));

    control<QCheckBox>(*dialog, "chkMemoryCard")->setChecked(false);
    click(*dialog, "cmdOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(key::kCardDrive), QString());
}

TEST_F(SettingsDialogTest, TypingIntoThePathFieldsChangesNothing)
{
    storeValidSet();
    const auto dialog = open();
    for (const char* name : {"txtFolder", "txtWMEFile", "txtLocalFolder"}) {
        QLineEdit* path = field(*dialog, name);
        const QString before = path->text();
        QTest::keyClicks(path, "ab\\");
        QTest::keyClick(path, Qt::Key_Backspace);
        QTest::keyClick(path, Qt::Key_Home);
        QTest::keyClick(path, Qt::Key_Delete);
        EXPECT_EQ(path->text(), before) << name;
    }
    control<QComboBox>(*dialog, "cmbFileExtension")->setCurrentIndex(5);
    QTest::keyClicks(field(*dialog, "txtFileExt"), "m2p");
    EXPECT_EQ(field(*dialog, "txtFileExt")->text(), QStringLiteral("m2p"));
}

TEST_F(SettingsDialogTest, LinkOpensTheSessionFilesPage)
{
    const auto dialog = open();
    QTest::mouseClick(control<QLabel>(*dialog, "lblWMEURL"), Qt::LeftButton);
    EXPECT_EQ(fake.desktop.urls, QStringList{SessionFilesPageAddress()});
}
