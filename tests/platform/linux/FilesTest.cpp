/*
 * Tests PosixFiles, which maps drive-letter paths such as "D:\\Rec\\a.mpg" through the
 * FakePlatform's drive map onto real folders. The fixture holds a few recordings, a hidden one, a
 * name with a colon, and a folder with a recording's name. Listing and existence checks match
 * names without regard to case, and list() leaves out hidden and colon names. Failures throw
 * Error. A FileIdentity taken with identify() makes opening, creating and removing refuse a file
 * that has changed since. listFolder hands back the same shared entry list while the folder stays
 * unchanged.
 */
#include "Error.h"
#include "FakePlatform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tapemill;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // D is the only drive added, so the Q: paths below have no drive at all.
        fake.drives.addDrive(u'D', DriveType::Fixed);
        // .hidden.mpg stands for a hidden file, x.wmv for a name that *.mpg must miss, and c.mpeg
        // for an extension that only starts like the pattern.
        for (const char* name : {"a.mpg", "B.MPG", "c.mpeg", ".hidden.mpg", "x.wmv"})
            fake.writeFile(QStringLiteral("D:\\Rec\\") + QString::fromLatin1(name), "data");
        // A colon name is one Windows could not show, so list() leaves it out while listFolder
        // still reports it.
        fake.writeFile(QStringLiteral("D:\\Rec\\bad:name.mpg"), "x");
        // The folder is made on the native path because writeFile only makes files; its .mpg name
        // tests whether a filter tells folders from files.
        QDir().mkpath(fake.native(QStringLiteral("D:\\Rec\\folder.mpg")));
    }

    // Listing order is not relied on, so results are sorted before comparing; the sort is
    // case-sensitive, so "B.MPG" comes before "a.mpg".
    QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    test::FakePlatform fake;
    // files is declared after fake, so the drive map it is built from already exists when it is
    // constructed.
    PosixFiles files{fake.drives};
};

TEST_F(FilesTest, ListingMatchesWithoutCaseAndLeavesOutWhatWindowsWouldNotShow)
{
    EXPECT_EQ(sorted(files.list(QStringLiteral("D:\\Rec\\*.mpg"), ListFilter::Files)),
              (QStringList{"B.MPG", "a.mpg"}));
    // A lowercase drive and folder with an uppercase pattern still match, and FilesAndFolders adds
    // folder.mpg.
    EXPECT_EQ(sorted(files.list(QStringLiteral("d:\\rec\\*.MPG"), ListFilter::FilesAndFolders)),
              (QStringList{"B.MPG", "a.mpg", "folder.mpg"}));
    // A missing folder and an unknown drive both give an empty list, not an Error.
    EXPECT_TRUE(files.list(QStringLiteral("D:\\Nothing\\*.mpg"), ListFilter::Files).isEmpty());
    EXPECT_TRUE(files.list(QStringLiteral("Q:\\Rec\\*.mpg"), ListFilter::Files).isEmpty());
}

TEST_F(FilesTest, ExistenceTests)
{
    EXPECT_TRUE(files.fileExists(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_TRUE(files.fileExists(QStringLiteral("D:\\REC\\A.MPG")));
    EXPECT_FALSE(files.fileExists(QStringLiteral("D:\\Rec\\.hidden.mpg")));
    // fileExists is false for hidden files and folders, while entryExists below is true for both.
    EXPECT_FALSE(files.fileExists(QStringLiteral("D:\\Rec\\folder.mpg")));
    EXPECT_TRUE(files.entryExists(QStringLiteral("D:\\Rec\\folder.mpg")));
    EXPECT_TRUE(files.entryExists(QStringLiteral("D:\\Rec\\.hidden.mpg")));
    EXPECT_FALSE(files.entryExists(QStringLiteral("D:\\Rec\\none")));
}

TEST_F(FilesTest, FileWorkRaisesItsFailures)
{
    EXPECT_THROW(files.readAll(QStringLiteral("D:\\Rec\\none")), Error);
    EXPECT_THROW(files.openForReading(QStringLiteral("Q:\\x"), {}), Error);
    // identify takes the native path, not the drive-letter form.
    const FileIdentity a = *files.identify(fake.native(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_EQ(files.openForReading(QStringLiteral("D:\\Rec\\a.mpg"), a)->readAll(), "data");
    fake.writeFile(QStringLiteral("D:\\Rec\\a.mpg"), "changed");
    // Rewriting with seven bytes in place of four makes the stored identity stale, so the open
    // throws instead of reading the new content.
    EXPECT_THROW(files.openForReading(QStringLiteral("D:\\Rec\\a.mpg"), a), Error) << "no longer the file meant";
    EXPECT_TRUE(files.remove(QStringLiteral("D:\\Rec\\a.mpg")));
    // remove reports false once nothing is left to remove.
    EXPECT_FALSE(files.remove(QStringLiteral("D:\\Rec\\a.mpg")));
}

TEST_F(FilesTest, NewEmptyFilesNeverReplaceAnything)
{
    QString problem;
    const FileIdentity source = *files.identify(fake.native(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_TRUE(files.createNewEmpty(fake.native(QStringLiteral("D:\\Rec\\new.wmv")), source, &problem));
    EXPECT_EQ(files.fileSize(QStringLiteral("D:\\Rec\\new.wmv")), 0);
    // An existing file is refused and its content is left as it was.
    EXPECT_FALSE(files.createNewEmpty(fake.native(QStringLiteral("D:\\Rec\\a.mpg")), source, &problem));
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\a.mpg")), "data");
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(files.createNewEmpty(fake.native(QStringLiteral("D:\\Rec\\folder.mpg")), source, &problem));
}

TEST_F(FilesTest, SharedOpenProbeTakesOnlyRegularFiles)
{
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\a.mpg")), ProbeResult::Opened);
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\gone.mpg")), ProbeResult::NotFound);
    const QString fifo = fake.native(QStringLiteral("D:\\Rec\\fifo.mpg"));
    // ASSERT, because the checks below need the FIFO to exist.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\fifo.mpg")), ProbeResult::Failed);
    // A plain open of a FIFO for reading would block until a writer appears.
    EXPECT_THROW(files.readAll(QStringLiteral("D:\\Rec\\fifo.mpg")), Error) << "refused at once, not waited for";
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\folder.mpg")), ProbeResult::Failed);
}

TEST_F(FilesTest, OneListingGivesEveryEntryAndWhetherItIsAFolder)
{
    const FolderListing listing = files.listFolder(QStringLiteral("d:\\REC"));
    // The mixed-case name without a trailing separator resolves to the native folder with one.
    EXPECT_EQ(listing.nativeFolder, fake.native(QStringLiteral("D:\\Rec\\")));
    QStringList names;
    QStringList folders;
    for (const FolderEntry& entry : listing.entries)
        (entry.isFolder ? folders : names).append(entry.name);
    EXPECT_EQ(sorted(names), (QStringList{"B.MPG", "a.mpg", "bad:name.mpg", "c.mpeg", "x.wmv"}));
    EXPECT_EQ(folders, QStringList{"folder.mpg"});
    EXPECT_TRUE(files.listFolder(QStringLiteral("Q:\\Rec")).nativeFolder.isEmpty());
}

TEST_F(FilesTest, DeletionProvesTheFileIsTheOneMeant)
{
    const QString path = fake.native(QStringLiteral("D:\\Rec\\a.mpg"));
    const FileIdentity chosen = *files.identify(path);
    // Replaced under the same name, as by an atomic move of a new recording.
    fake.writeFile(QStringLiteral("D:\\Rec\\new.tmp"), "new recording");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(fake.native(QStringLiteral("D:\\Rec\\new.tmp")), path));
    QString problem;
    EXPECT_EQ(files.removeIfSame(path, chosen, &problem), RemoveOutcome::Changed);
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\a.mpg")), "new recording");
    EXPECT_FALSE(problem.isEmpty());

    const FileIdentity current = *files.identify(path);
    fake.writeFile(QStringLiteral("D:\\Rec\\a.mpg"), "grew after it was chosen");
    // Same identity at the start, but content written afterwards still counts as Changed.
    EXPECT_EQ(files.removeIfSame(path, current, &problem), RemoveOutcome::Changed);

    const FileIdentity now = *files.identify(path);
    EXPECT_EQ(files.removeIfSame(path, now, &problem), RemoveOutcome::Removed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(files.removeIfSame(path, now, &problem), RemoveOutcome::Gone);
    // Only a.mpg is missing: new.tmp was consumed by the rename, and nothing else was left behind.
    EXPECT_EQ(sorted(QDir(fake.native(QStringLiteral("D:\\Rec\\"))).entryList(QDir::Hidden | QDir::Files)),
              (QStringList{".hidden.mpg", "B.MPG", "bad:name.mpg", "c.mpeg", "x.wmv"}))
        << "nothing is left aside";
}

TEST_F(FilesTest, AnUnchangedFolderGivesTheSameEntriesAndAnyChangeNewOnes)
{
    const FolderListing first = files.listFolder(QStringLiteral("D:\\Rec"));
    // isSharedWith shows the second call reused the first listing's data instead of reading again.
    EXPECT_TRUE(files.listFolder(QStringLiteral("D:\\Rec")).entries.isSharedWith(first.entries));

    // A file becomes a folder of the same name: the kind is part of what is compared.
    const QString path = fake.native(QStringLiteral("D:\\Rec\\x.wmv"));
    ASSERT_TRUE(QFile::remove(path));
    // The name stays the same, so only the change of kind can make the listing differ.
    ASSERT_TRUE(QDir().mkdir(path));
    const FolderListing changed = files.listFolder(QStringLiteral("D:\\Rec"));
    EXPECT_FALSE(changed.entries.isSharedWith(first.entries));
    for (const FolderEntry& entry : changed.entries)
        EXPECT_EQ(entry.isFolder, entry.name == QLatin1String("x.wmv") || entry.name == QLatin1String("folder.mpg"))
            << entry.name.toStdString();
}
