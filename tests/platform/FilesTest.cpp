/*
 * Exercises PosixFiles, which maps Windows-style paths such as D:\Rec\a.mpg onto native folders
 * that a FakePlatform sets up for its drives. The fixture fills D:\Rec with names of mixed case, a
 * dot file, a name with a colon and a folder ending in .mpg. The tests then check listing,
 * existence, failing operations and the open probes. The writer-probe tests run a shell in another
 * process that holds the file open for appending or for reading, so the probes meet a real open
 * descriptor.
 */
#include "FakePlatform.h"
#include "platform/Error.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tapemill;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only drive D is added, so any path on Q: has no native folder behind it.
        fake.drives.addDrive(u'D', DriveType::Fixed);
        for (const char* name : {"a.mpg", "B.MPG", "c.mpeg", ".hidden.mpg", "x.wmv"})
            fake.writeFile(QStringLiteral("D:\\Rec\\") + QString::fromLatin1(name), "data");
        // This file matches *.mpg, but the listing tests expect it left out because its name holds
        // a colon.
        fake.writeFile(QStringLiteral("D:\\Rec\\bad:name.mpg"), "x");
        // This folder matches the pattern, which tells ListFilter::Files apart from
        // ListFilter::FilesAndFolders.
        QDir().mkpath(fake.native(QStringLiteral("D:\\Rec\\folder.mpg")));
    }

    // The listing order is not part of what is checked, so results are sorted before they are
    // compared.
    QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    test::FakePlatform fake;
    PosixFiles files{fake.drives};
};

TEST_F(FilesTest, ListingMatchesWithoutCaseAndLeavesOutWhatWindowsWouldNotShow)
{
    // Matching ignores case, so *.mpg finds B.MPG. The dot file and bad:name.mpg stay out, as do
    // c.mpeg and x.wmv.
    EXPECT_EQ(sorted(files.list(QStringLiteral("D:\\Rec\\*.mpg"), ListFilter::Files)),
              (QStringList{"B.MPG", "a.mpg"}));
    EXPECT_EQ(sorted(files.list(QStringLiteral("d:\\rec\\*.MPG"), ListFilter::FilesAndFolders)),
              (QStringList{"B.MPG", "a.mpg", "folder.mpg"}));
    // A missing folder and an unmapped drive both give an empty list rather than an error.
    EXPECT_TRUE(files.list(QStringLiteral("D:\\Nothing\\*.mpg"), ListFilter::Files).isEmpty());
    EXPECT_TRUE(files.list(QStringLiteral("Q:\\Rec\\*.mpg"), ListFilter::Files).isEmpty());
}

TEST_F(FilesTest, ExistenceTests)
{
    EXPECT_TRUE(files.fileExists(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_TRUE(files.fileExists(QStringLiteral("D:\\REC\\A.MPG")));
    // The dot file is not counted as an existing file, but entryExists still sees it. A folder
    // counts only as an entry.
    EXPECT_FALSE(files.fileExists(QStringLiteral("D:\\Rec\\.hidden.mpg")));
    EXPECT_FALSE(files.fileExists(QStringLiteral("D:\\Rec\\folder.mpg")));
    EXPECT_TRUE(files.entryExists(QStringLiteral("D:\\Rec\\folder.mpg")));
    EXPECT_TRUE(files.entryExists(QStringLiteral("D:\\Rec\\.hidden.mpg")));
    EXPECT_FALSE(files.entryExists(QStringLiteral("D:\\Rec\\none")));
}

TEST_F(FilesTest, FileWorkRaisesItsFailures)
{
    EXPECT_THROW(files.readAll(QStringLiteral("D:\\Rec\\none")), Error);
    EXPECT_THROW(files.openForReading(QStringLiteral("Q:\\x")), Error);
    EXPECT_THROW(files.createForWriting(QStringLiteral("D:\\NoFolder\\x")), Error);
    EXPECT_THROW(files.rename(QStringLiteral("D:\\Rec\\none"), QStringLiteral("D:\\Rec\\n2")), Error);
    // createEmpty on a file that exists succeeds and leaves it at zero bytes. A second remove
    // returns false instead of throwing.
    EXPECT_TRUE(files.createEmpty(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_EQ(files.fileSize(QStringLiteral("D:\\Rec\\a.mpg")), 0);
    EXPECT_TRUE(files.remove(QStringLiteral("D:\\Rec\\a.mpg")));
    EXPECT_FALSE(files.remove(QStringLiteral("D:\\Rec\\a.mpg")));
}

TEST_F(FilesTest, SharedOpenProbe)
{
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\a.mpg")), ProbeResult::Opened);
    EXPECT_EQ(files.openShared(QStringLiteral("D:\\Rec\\gone.mpg")), ProbeResult::NotFound);
}

// A process of its own holds the file open, as the recorder does.
class HolderProcess {
public:
    // The shell opens descriptor 3 on the path with the given redirection, so ">>" opens for
    // appending and "<" opens for reading. The path goes in as $1, so the shell does not parse its
    // characters. "echo ready" lets waitForReadyRead return once the file is open, and "read line"
    // keeps the file open until close is called.
    HolderProcess(const QString& nativePath, const char* redirection)
    {
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec 3%1\"$1\"; echo ready; read line").arg(redirection),
                       QStringLiteral("sh"), nativePath});
        process.waitForReadyRead(30000);
    }
    // Writing a line ends the shell's read, so the shell exits and its descriptor closes. The
    // destructor calls close again so the process never outlives the test.
    void close()
    {
        process.write("done\n");
        process.waitForFinished(30000);
    }
    ~HolderProcess() { close(); }

    QProcess process;
};

TEST_F(FilesTest, WriterProbeSeesAnotherProcessWriting)
{
    const QString path = QStringLiteral("D:\\Rec\\a.mpg");
    HolderProcess writer(fake.native(path), ">>");
    // While another process writes, the probe that denies writers fails, but a shared open still
    // succeeds. Once the writer is gone, the same probe opens.
    EXPECT_EQ(files.openDenyingWriters(path), ProbeResult::Failed);
    EXPECT_EQ(files.openShared(path), ProbeResult::Opened);
    writer.close();
    EXPECT_EQ(files.openDenyingWriters(path), ProbeResult::Opened);
}

TEST_F(FilesTest, WriterProbeLetsReadersAndVanishedFilesPass)
{
    const QString path = QStringLiteral("D:\\Rec\\a.mpg");
    HolderProcess reader(fake.native(path), "<");
    // A process that only reads does not make the writer probe fail, and a path with no file gives
    // NotFound.
    EXPECT_EQ(files.openDenyingWriters(path), ProbeResult::Opened);
    EXPECT_EQ(files.openDenyingWriters(QStringLiteral("D:\\Rec\\gone.mpg")), ProbeResult::NotFound);
}
