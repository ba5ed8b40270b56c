/*
 * Checks when PosixFiles::listFolder reads a folder again, counting reads with folderReads() and
 * detecting reuse through shared entry lists. One test applies a chain of changes to the same
 * folder, each compared with the listing before it. Writing to a file or making a hidden name is
 * expected to cause no new read. Any visible name coming or going, a new subfolder, or the folder
 * being replaced is expected to cause exactly one read. The other test shows a folder that holds a
 * symbolic link being read on every call.
 */
#include "FakePlatform.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// A folder that a watch sees unchanged is not read again; any name that
// comes or goes, and a folder that is no longer the one read, has it read.
class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.drives.addDrive(u'D', DriveType::Fixed);
        for (const char* name : {"a.mpg", "a.wmv", "b.mpg"})
            fake.writeFile(QStringLiteral("D:\\Rec\\") + QString::fromLatin1(name), "data");
    }
    // The trailing '/' lets each change append a name directly to the folder path.
    QString rec(const QString& name = {}) const { return fake.native(QStringLiteral("D:\\Rec")) + u'/' + name; }
    FolderListing list() const { return files.listFolder(QStringLiteral("D:\\Rec")); }

    test::FakePlatform fake;
    PosixFiles files{fake.drives};
};

TEST_F(FolderListingTest, AFolderIsReadAgainOnlyWhenANameComesOrGoes)
{
    // Each change is made in the folder given.
    const auto make = [](const QString& name) {
        // Opening for writing creates an empty file, and QFile closes it on destruction.
        return [name](const QString& folder) { QFile(folder + name).open(QIODevice::WriteOnly); };
    };
    // The cases run in order and build on each other: c.mpg is made, renamed to d.mpg, then
    // deleted.
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        bool readAgain;
    } cases[] = {
        {"nothing", [](const QString&) {}, false},
        {"a file written",
         [](const QString& folder) {
             QFile file(folder + QStringLiteral("a.mpg"));
             file.open(QIODevice::Append);
             file.write("more");
         },
         false},
        {"a hidden file made", make(QStringLiteral(".x.part")), false},
        {"a file made", make(QStringLiteral("c.mpg")), true},
        {"a file renamed",
         [](const QString& folder) {
             QFile::rename(folder + QStringLiteral("c.mpg"), folder + QStringLiteral("d.mpg"));
         },
         true},
        {"a file deleted", [](const QString& folder) { QFile::remove(folder + QStringLiteral("d.mpg")); }, true},
        {"a folder made", [](const QString& folder) { QDir().mkdir(folder + QStringLiteral("sub")); }, true},
        {"the folder replaced",
         [](const QString& folder) {
             // chopped(1) drops the trailing '/', so the folder moves to "Rec.old" and an empty
             // Rec takes its name.
             QDir().rename(folder, folder.chopped(1) + QStringLiteral(".old"));
             QDir().mkdir(folder);
         },
         true},
        {"nothing since", [](const QString&) {}, false},
    };
    FolderListing last = list();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 reads = files.folderReads();
        c.change(rec());
        const FolderListing now = list();
        // Each case must cost exactly one read or none, never more.
        EXPECT_EQ(files.folderReads() - reads, c.readAgain ? 1u : 0u);
        EXPECT_EQ(now.entries.isSharedWith(last.entries), !c.readAgain);
        QStringList names;
        for (const FolderEntry& entry : now.entries)
            names.append(entry.name);
        QStringList onDisk = QDir(rec()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Hidden names are dropped to match what listFolder reports.
        onDisk.removeIf([](const QString& name) { return name.startsWith(u'.'); });
        names.sort();
        EXPECT_EQ(names, onDisk);
        // The next case is compared against this listing, not the first one.
        last = now;
    }
}

// The target of a link may change kind without any event in the folder.
TEST_F(FolderListingTest, AFolderWithALinkIsReadEveryTime)
{
    ASSERT_TRUE(QFile::link(rec(QStringLiteral("a.mpg")), rec(QStringLiteral("link.mpg"))));
    list();
    const quint64 reads = files.folderReads();
    list();
    // Nothing changed, yet the read count still rises by one.
    EXPECT_EQ(files.folderReads(), reads + 1);
}

} // namespace
