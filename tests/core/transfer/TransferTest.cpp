/*
 * Tests Transfer, which decides whether a converted output may go to a memory card or a local
 * folder and then copies it in chunks with progress statuses. The fixture wires a FakePlatform's
 * drives, files, clock and events, a recording status sink, a MadeFiles record and a stop flag
 * into Transfer. The output D:\Rec\news.wmv is written and recorded in MadeFiles as the program's
 * own, and a copy goes ahead only while the file still matches that record. Tests check the
 * statuses shown, the time slept, event calls, what is left on the destination and which failures
 * throw Error.
 */
#include "Error.h"
#include "FakePlatform.h"
#include "transfer/Transfer.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tapemill;

namespace {

// The statuses, and the milliseconds slept when the last of them was put
// on the screen.
struct RecordedStatus : StatusSink {
    explicit RecordedStatus(const test::FakeClock& clock) : clock(clock) {}
    // Keeps each status with its icon, so tests can check both text and icon.
    void ShowStatus(const QString& text, StatusIcon iconId) override { shown.append({text, iconId}); }
    // Passing statuses keep only their text; together with shown they count one status per chunk.
    void ShowPassingStatus(const QString& text, StatusIcon) override { passing.append(text); }
    // Records how many statuses were shown at each flush and the milliseconds slept by then, so a
    // test can tell whether a flush came before or after a wait.
    void flushStatus() override { flushed.append({shown.size(), clock.sleptMs()}); }
    const test::FakeClock& clock;
    QList<std::pair<QString, StatusIcon>> shown;
    QList<QString> passing;
    QList<std::pair<qsizetype, qint64>> flushed;
};

} // namespace

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument is free space in megabytes, as the one-megabyte cases below use it: D:
        // has plenty, E: has 100.
        fake.drives.addDrive(u'D', DriveType::Fixed, 100000);
        fake.drives.addDrive(u'E', DriveType::Removable, 100);
        writeOutput(QByteArray(600000, 'w'));
    }
    // The output as a conversion makes it.
    void writeOutput(const QByteArray& bytes)
    {
        fake.writeFile(output, bytes);
        madeFiles.recordFileAt(fake.files, fake.native(output));
    }
    // Dereferenced without a check: the output must exist when this is called.
    FileIdentity outputIdentity() const { return *fake.files.identify(fake.native(output)); }

    test::FakePlatform fake;
    RecordedStatus status{fake.clock};
    bool stopped = false;
    // Member order matters: platform comes from fake, and transfer, built last, holds status,
    // madeFiles and stopped, so setting stopped makes a running copy stop.
    Platform platform = fake.platform();
    MadeFiles madeFiles;
    Transfer transfer{platform, status, madeFiles, stopped};
    const QString output = QStringLiteral("D:\\Rec\\news.wmv");
    // Only the Windows source and output paths are set; native paths and identity stay empty.
    const Conversion conversion{WinPath(QStringLiteral("D:\\Rec\\news.mpg")), WinPath(output), {}, {}, {}};
};

// Each drive letter is asked whether a 1048576-byte file may go to it.
TEST_F(TransferTest, CardTest)
{
    fake.drives.addDrive(u'F', DriveType::Fixed);
    fake.drives.addDrive(u'G', DriveType::CdRom);
    fake.drives.addDrive(u'H', DriveType::Remote);
    // Exactly the file's size is not enough room, while K with one cluster more is.
    fake.drives.addDrive(u'J', DriveType::Removable, 1.0);             // exactly the file's size
    fake.drives.addDrive(u'K', DriveType::Removable, 1.0 + 1.0 / 256); // one cluster more
    fake.drives.addDrive(u'L', DriveType::Removable);
    // L: already holds one.wmv of another size, so the copy would not be placed there.
    fake.writeFile(QStringLiteral("L:\\one.wmv"), "another size");
    fake.drives.addDrive(u'M', DriveType::Removable);
    // M: is removable but has no medium, so it is refused like the unknown Z:.
    fake.drives.setNoMedium(u'M');
    struct Case {
        char16_t card;
        bool transfers;
    } cases[] = {
        {u'E', true}, {u'e', true}, {u'1', false}, {0, false}, {u'F', false}, {u'G', false},
        {u'H', false}, {u'J', false}, {u'K', true}, {u'L', false}, {u'M', false}, {u'Z', false},
    };
    const QString oneMegabyte = QStringLiteral("D:\\Rec\\one.wmv");
    fake.writeFile(oneMegabyte, QByteArray(1048576, 'o'));
    for (const Case& c : cases)
        EXPECT_EQ(transfer.CanTransferToCard(QChar(c.card), oneMegabyte), c.transfers) << int(c.card);
    // A source that does not exist is refused even on a card that fits.
    EXPECT_FALSE(transfer.CanTransferToCard(u'E', QStringLiteral("D:\\Rec\\gone.wmv")));
}

TEST_F(TransferTest, LocalFolderTest)
{
    // A file of another name does not block D:\Copies; D:\Full does hold news.wmv, so it is
    // refused.
    fake.writeFile(QStringLiteral("D:\\Copies\\old.wmv"), "x");
    fake.writeFile(QStringLiteral("D:\\Full\\news.wmv"), "x");
    struct Case {
        const char* folder;
        bool transfers;
    } cases[] = {
        {"D:\\Copies", true}, {"D:\\Copies\\", true}, {"d:\\copies", true},
        {"D:\\NotYetThere", true}, // the folder itself is not tested here
        {"D:\\Full", false},       {"E:\\Copies", false}, {"\\\\server\\share", false},
        {"D", false},              {"", false},         {"1:\\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transfer.CanTransferToLocalFolder(QString::fromLatin1(c.folder), output), c.transfers) << c.folder;
}

// A large copy shows every chunk, but only a status per tenth of the copy
// stays (a console prints those alone), the last at 100 %.
TEST_F(TransferTest, EveryChunkIsShownAndATenthOfTheCopyStays)
{
    struct Case {
        qint64 bytes;
        qsizetype kept;
    } cases[] = {{11 * 1024 * 1024, 11}, {4 * Transfer::kChunkBytes, 4}, {Transfer::kChunkBytes / 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each case copies onto a name that is free again.
        fake.files.remove(QStringLiteral("E:\\news.wmv"));
        writeOutput(QByteArray(c.bytes, 'w'));
        status.shown.clear();
        status.passing.clear();
        ASSERT_TRUE(transfer.CopyWithProgress(output, outputIdentity(), QStringLiteral("E:\\news.wmv")));
        // Chunks round up: half a chunk gives (k/2 + k - 1) / k = 1.
        const qsizetype chunks = (c.bytes + Transfer::kChunkBytes - 1) / Transfer::kChunkBytes;
        // Every chunk gives exactly one status, kept or passing.
        EXPECT_EQ(status.shown.size() + status.passing.size(), chunks);
        EXPECT_EQ(status.shown.size(), c.kept);
        EXPECT_EQ(status.shown.last().first, QStringLiteral("Tranferring 100% -> E:\\news.wmv"));
    }
}

TEST_F(TransferTest, CopiesInChunksWithProgress)
{
    // 600000 bytes give a preparing status and three progress statuses, so the copy takes three
    // chunks.
    transfer.TransferToCard(conversion, u'E');
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), QByteArray(600000, 'w'));
    // All the time slept is the wait after the preparing status.
    EXPECT_EQ(fake.clock.sleptMs(), 5000);
    ASSERT_EQ(status.shown.size(), 4);
    EXPECT_EQ(status.shown[0].first, QStringLiteral("Preparing transferring to a memory card."));
    const char* progress[] = {"Tranferring 43% -> E:\\news.wmv", "Tranferring 87% -> E:\\news.wmv",
                              "Tranferring 100% -> E:\\news.wmv"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(status.shown[i + 1].first, QString::fromLatin1(progress[i]));
        EXPECT_EQ(status.shown[i + 1].second, StatusIcon::Transfer);
    }
    // Events run between read and write and after each chunk.
    EXPECT_EQ(fake.events.calls(), 6);
    // Listing hidden files as well shows that nothing but news.wmv, such as a partly written file,
    // remains on the card.
    EXPECT_TRUE(QDir(fake.native(QStringLiteral("E:\\"))).entryList(QDir::Hidden | QDir::Files).contains("news.wmv"));
    EXPECT_EQ(QDir(fake.native(QStringLiteral("E:\\"))).entryList(QDir::Hidden | QDir::Files).size(), 1);

    // The program's own copy gives way to the copy of a new output; a file
    // that someone else wrote there is left alone.
    writeOutput(QByteArray(1000, 'n'));
    // The copy on E: is the program's earlier one, so the new output replaces it.
    EXPECT_TRUE(transfer.TransferToCard(conversion, u'E'));
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), QByteArray(1000, 'n'));
    // Written through fake and not recorded as a copy, this file is another's.
    fake.writeFile(QStringLiteral("E:\\news.wmv"), "someone else's");
    status.shown.clear();
    EXPECT_FALSE(transfer.TransferToCard(conversion, u'E'));
    // Only the preparing status shows: the copy never starts.
    EXPECT_EQ(status.shown.size(), 1);
    EXPECT_EQ(fake.readFile(QStringLiteral("E:\\news.wmv")), "someone else's");
}

TEST_F(TransferTest, ThePreparingStatusIsOnTheScreenBeforeTheWait)
{
    // Neither Z: nor Q: exists, yet each call still shows its preparing status and waits.
    transfer.TransferToCard(conversion, u'Z');
    transfer.TransferToLocalFolder(conversion, QStringLiteral("Q:\\A"));
    ASSERT_EQ(status.shown.size(), 2);
    EXPECT_EQ(status.shown[0], std::make_pair(QStringLiteral("Preparing transferring to a memory card."), StatusIcon::Transfer));
    EXPECT_EQ(status.shown[1], std::make_pair(QStringLiteral("Preparing transferring to a local folder."), StatusIcon::Transfer));
    // Each flush follows its status and comes before its 5-second wait.
    EXPECT_EQ(status.flushed, (QList<std::pair<qsizetype, qint64>>{{1, 0}, {2, 5000}}));
    // Two 5-second waits, one per call.
    EXPECT_EQ(fake.clock.sleptMs(), 10000);
}

TEST_F(TransferTest, LocalFolderGetsTheSameNameEitherWay)
{
    // The keep files create the folders D:\A and D:\B.
    fake.writeFile(QStringLiteral("D:\\A\\keep"), "");
    fake.writeFile(QStringLiteral("D:\\B\\keep"), "");
    transfer.TransferToLocalFolder(conversion, QStringLiteral("D:\\A"));
    transfer.TransferToLocalFolder(conversion, QStringLiteral("D:\\B\\"));
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\A\\news.wmv")).size(), 600000);
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\B\\news.wmv")).size(), 600000);
    EXPECT_EQ(status.shown.first().first, QStringLiteral("Preparing transferring to a local folder."));
}

TEST_F(TransferTest, StopLeavesNothingUnderTheDestinationName)
{
    // The hook stops the copy at the first events call, which comes between reading and writing
    // the first chunk.
    fake.events.setHook([&] { stopped = true; });
    transfer.CopyWithProgress(output, outputIdentity(), QStringLiteral("E:\\news.wmv"));
    // The stopped copy removes what it wrote, including any hidden file.
    EXPECT_FALSE(fake.fileExists(QStringLiteral("E:\\news.wmv")));
    EXPECT_TRUE(QDir(fake.native(QStringLiteral("E:\\"))).entryList(QDir::Hidden | QDir::Files).isEmpty());
    EXPECT_EQ(status.shown.size(), 1); // the first chunk was still written
    // Stopped before the copy: nothing is opened at all.
    transfer.CopyWithProgress(output, outputIdentity(), QStringLiteral("E:\\news.wmv"));
    EXPECT_EQ(status.shown.size(), 1);
}

TEST_F(TransferTest, FailuresAreRaisedAndLeaveNoFile)
{
    // The folder does not exist, so the copy throws and leaves nothing under the destination name.
    EXPECT_THROW(transfer.TransferToLocalFolder(conversion, QStringLiteral("D:\\Missing")), Error);
    EXPECT_FALSE(fake.fileExists(QStringLiteral("D:\\Missing\\news.wmv")));
    EXPECT_THROW(transfer.CopyWithProgress(QStringLiteral("D:\\Rec\\gone.wmv"), outputIdentity(),
                                           QStringLiteral("E:\\gone.wmv")),
                 Error);

    // The source shrinks under the copy: a short read fails the copy.
    fake.events.setHook([&] { QFile::resize(fake.native(output), 1000); });
    EXPECT_THROW(transfer.CopyWithProgress(output, outputIdentity(), QStringLiteral("E:\\news.wmv")), Error);
    EXPECT_TRUE(QDir(fake.native(QStringLiteral("E:\\"))).entryList(QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(TransferTest, FilesOverTwoGigabytesPassTheSizeTest)
{
    const QString big = QStringLiteral("D:\\Rec\\big.wmv");
    fake.writeFile(big, "");
    // A 3 GiB file, sparse so it takes no disk, needs a size beyond 32 bits.
    ASSERT_TRUE(QFile::resize(fake.native(big), 3LL * 1024 * 1024 * 1024)); // sparse
    // One megabyte more than the file is accepted and one less refused, so the comparison holds
    // above two gigabytes.
    fake.drives.setFreeMegabytes(u'E', 3 * 1024 + 1);
    EXPECT_TRUE(transfer.CanTransferToCard(u'E', big));
    fake.drives.setFreeMegabytes(u'E', 3 * 1024 - 1);
    EXPECT_FALSE(transfer.CanTransferToCard(u'E', big));
}

// The copy reads the output the program made and nothing that took its
// name: not a link to a file elsewhere, not a FIFO, not another file.
TEST_F(TransferTest, OnlyTheOutputTheProgramMadeIsCopied)
{
    // A file outside the output's folder, which no case may copy or change.
    const QString secret = fake.native(QStringLiteral("D:\\secret"));
    fake.writeFile(QStringLiteral("D:\\secret"), "secret");
    const QString native = fake.native(output);
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"a link to a file elsewhere", [&] { QFile::link(secret, native); }},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(native).constData(), 0644); }},
        {"another file", [&] { fake.writeFile(output, "another"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output is recorded first and removed, so each case puts something unrecorded in its
        // place.
        writeOutput("the output");
        QFile::remove(native);
        c.replace();
        // Clears the log so each case counts its own line.
        fake.log.lines.clear();
        EXPECT_FALSE(transfer.TransferToCard(conversion, u'E'));
        EXPECT_EQ(fake.log.linesWith(QStringLiteral("is no longer the output this program made")).size(), 1)
            << fake.log.lines.join(u'\n').toStdString();
        EXPECT_TRUE(QDir(fake.native(QStringLiteral("E:\\"))).entryList(QDir::Hidden | QDir::Files).isEmpty());
        // Clears the name so the next case's writeOutput starts fresh.
        QFile::remove(native);
    }
    // Nothing the link pointed to was written.
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\secret")), "secret");
}

TEST_F(TransferTest, ACopyIsNoMoreReadableThanTheOutput)
{
    QDir().mkpath(fake.native(QStringLiteral("D:\\Copies")));
    // Once readable by the owner alone, once also by others.
    for (const QFile::Permissions readable :
         {QFile::ReadOwner | QFile::WriteOwner, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther}) {
        writeOutput("the output");
        // The output is recorded again after its permissions change, so the record matches the
        // file the copy will find.
        ASSERT_TRUE(QFile::setPermissions(fake.native(output), readable));
        madeFiles.recordFileAt(fake.files, fake.native(output));
        ASSERT_TRUE(transfer.TransferToLocalFolder(conversion, QStringLiteral("D:\\Copies")));
        // The current user's flags are masked out, leaving the owner, group and other bits, which
        // must equal the output's.
        EXPECT_EQ(QFile::permissions(fake.native(QStringLiteral("D:\\Copies\\news.wmv")))
                      & ~(QFile::ReadUser | QFile::WriteUser),
                  readable);
    }
}
