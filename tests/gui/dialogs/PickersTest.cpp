/*
 * Drives PickFolder and PickFile through a runner that records the prepared dialog's starting
 * folder, name filters and parent, then returns the test's chosen native paths. The tests check
 * where each picker opens, which filter comes first, and how a chosen native path maps back to a
 * Windows-style path on the fake drives.
 */
#include "Catalogue.h"
#include "FakePlatform.h"
#include "dialogs/Pickers.h"

#include <QDir>
#include <QFileDialog>
#include <gtest/gtest.h>

using namespace tapemill;

// The pickers with a stand-in for the modal display that records the
// prepared dialog and answers with the test's choice.
class PickersTest : public ::testing::Test {
protected:
    // C:\Rec must exist on disk, because a start folder that does not exist makes the folder
    // browser open at home instead.
    void SetUp() override { QDir().mkpath(fake.native(QStringLiteral("C:\\Rec"))); }

    FileDialogRunner answer(const QStringList& chosen)
    {
        // chosen is captured by value because the picker calls the runner after answer has
        // returned. An empty list makes both pickers return an empty string.
        return [this, chosen](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            filters = dialog.nameFilters();
            owner = dialog.parentWidget();
            return chosen;
        };
    }

    // The recorded folder is an absolute path, so the expected one is made absolute the same way.
    QString nativeFolder(const QString& windowsPath) const { return QDir(fake.native(windowsPath)).absolutePath(); }

    test::FakePlatform fake;
    QString folder;
    QStringList filters;
    QWidget* owner = nullptr;
};

TEST_F(PickersTest, FolderBrowserOpensAtTheStartFolderOrHome)
{
    QWidget window;
    EXPECT_EQ(PickFolder(&window, QStringLiteral("t"), QStringLiteral("C:\\Rec"), fake.drives, answer({})), QString());
    EXPECT_EQ(folder, nativeFolder(QStringLiteral("C:\\Rec")));
    EXPECT_EQ(owner, &window);

    // Q:\Nothing is not on the fake drives, so the browser falls back to the home folder.
    PickFolder(&window, QStringLiteral("t"), QStringLiteral("Q:\\Nothing"), fake.drives, answer({}));
    EXPECT_EQ(folder, QDir::homePath());
}

TEST_F(PickersTest, ChoicesBecomeWindowsPaths)
{
    const QString chosen = fake.native(QStringLiteral("C:\\Rec"));
    EXPECT_EQ(PickFolder(nullptr, QString(), QString(), fake.drives, answer({chosen})), QStringLiteral("C:\\Rec"));
    // A native path outside every fake drive has no Windows form, so it comes back empty.
    EXPECT_EQ(PickFolder(nullptr, QString(), QString(), fake.drives, answer({QStringLiteral("/elsewhere")})),
              QString());
    EXPECT_EQ(PickFile(QString(), fake.drives, answer({chosen + QStringLiteral("/a b.wme")})),
              QStringLiteral("C:\\Rec\\a b.wme"));
}

TEST_F(PickersTest, FileDialogOffersSessionFilesFirst)
{
    fake.writeFile(QStringLiteral("C:\\Rec\\a.wme"), "x");
    // The start path names a file, and the dialog opens in that file's folder. With no owner
    // argument, the recorded parent is null.
    EXPECT_EQ(PickFile(QStringLiteral("C:\\Rec\\a.wme"), fake.drives, answer({})), QString());
    EXPECT_EQ(filters, QStringList({GetRcString(MessageId::SessionFileFilter), QStringLiteral("(*.mpeg)")}));
    EXPECT_EQ(folder, nativeFolder(QStringLiteral("C:\\Rec")));
    EXPECT_EQ(owner, nullptr);
}
