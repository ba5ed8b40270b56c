#include "FolderAccess.h"
#include "FakePlatform.h"
#include "FileIdentity.h"
#include "PartFile.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tapemill;
using tapemill::test::TempDir;

namespace {

// The account of the tests' links and folders of another user.
constexpr uid_t kNobody = 65534;

bool isEntry(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A folder another account may write into, and a file beside it that the
// program must never reach through it.
class FolderAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("secret"), "secret");
        ::chmod(QFile::encodeName(secret).constData(), 0600);
    }
    void TearDown() override { HeldFolder::process().release(); }

    TempDir dir;
    const QString rec = dir.mkdir(QStringLiteral("Rec"));
    const QString secret = dir.file(QStringLiteral("secret"));
};

} // namespace

// Every step on a name of the folder sees what the name itself holds: a
// link is no file, and a FIFO is refused without waiting for a writer.
TEST_F(FolderAccessTest, ALinkOrAFifoAtANameIsNoFile)
{
    const QString path = rec + QStringLiteral("/news.mpg");
    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FileIdentity secretIdentity = *identityOf(secret);
    const struct {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"a link to a file elsewhere", [&] { return QFile::link(secret, path); }},
        {"a link to a FIFO elsewhere", [&] { return QFile::link(fifo, path); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to the folder", [&] { return QFile::link(rec, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        QString problem;
        EXPECT_FALSE(identityOf(path));
        EXPECT_TRUE(headDigestOf(path, 3).isEmpty());
        EXPECT_FALSE(openRegularFile(path, &problem).isOpen());
        EXPECT_FALSE(problem.isEmpty());
        EXPECT_EQ(removeIfSame(path, secretIdentity, &problem), RemoveOutcome::Changed);
        EXPECT_FALSE(createNewEmptyFile(path, secretIdentity, &problem));
        EXPECT_THROW(PartFile{path}.commit(), std::exception) << "a name that is taken is not given again";
        EXPECT_TRUE(isEntry(path)) << "left as it was";
        ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_EQ(dir.read(QStringLiteral("secret")), "secret");
    EXPECT_EQ(modeOf(secret), mode_t(0600));
    EXPECT_EQ(QDir(rec).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The path of a folder may hold links (a drive letter's, /home on another
// disk), but a link that an account planted leads only to its own files.
TEST_F(FolderAccessTest, ThePathToAFolderFollowsALinkOnlyToItsOwnersFiles)
{
    const QString others = dir.mkdir(QStringLiteral("Others"));
    const struct {
        const char* what;
        QString target;
        uid_t linkOwner;
        uid_t targetOwner;
        bool followed;
    } cases[] = {
        {"the program's user's link", rec, ::geteuid(), ::geteuid(), true},
        {"another account's link to the program user's folder", rec, kNobody, ::geteuid(), false},
        {"another account's link to its own folder", others, kNobody, kNobody, true},
        {"the program user's link to another account's folder", others, ::geteuid(), kNobody, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.linkOwner != ::geteuid() || c.targetOwner != ::geteuid()) && ::geteuid() != 0)
            GTEST_SKIP() << "needs root to give links and folders to another account";
        const QString link = dir.file(QStringLiteral("link"));
        ASSERT_TRUE(QFile::link(c.target, link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(c.target).constData(), c.targetOwner, c.targetOwner), 0);
        for (const QString& path : {link, link + QStringLiteral("/."), link + QStringLiteral("/../Rec")}) {
            SCOPED_TRACE(path.toStdString());
            const OwnedFd folder = openFolder(path);
            EXPECT_EQ(folder.isOpen(), c.followed);
            if (!c.followed) {
                EXPECT_EQ(errno, ELOOP);
            }
        }
        ::chown(QFile::encodeName(c.target).constData(), ::geteuid(), ::getegid());
        QFile::remove(link);
    }
}

// Within one look at the recordings folder, every file is reached in the
// folder that look opened, whatever took its name since.
TEST_F(FolderAccessTest, TheHeldFolderStaysWhatItWasUntilTheNextLook)
{
    dir.write(QStringLiteral("Rec/news.mpg"), "held");
    const QString elsewhere = dir.mkdir(QStringLiteral("Elsewhere"));
    dir.write(QStringLiteral("Elsewhere/news.mpg"), "elsewhere");
    const QString path = rec + QStringLiteral("/news.mpg");
    ASSERT_TRUE(HeldFolder::process().hold(rec));
    ASSERT_TRUE(QFile::rename(rec, dir.file(QStringLiteral("Old"))));
    ASSERT_TRUE(QFile::link(elsewhere, rec));

    const auto held = identityOf(path);
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, *identityOf(dir.file(QStringLiteral("Old/news.mpg"))));
    EXPECT_EQ(removeIfSame(path, *held), RemoveOutcome::Removed);
    EXPECT_FALSE(dir.exists(QStringLiteral("Old/news.mpg")));
    EXPECT_EQ(dir.read(QStringLiteral("Elsewhere/news.mpg")), "elsewhere");

    ASSERT_TRUE(HeldFolder::process().hold(rec)) << "the next look takes up what the name holds now";
    EXPECT_EQ(*identityOf(path), *identityOf(elsewhere + QStringLiteral("/news.mpg")));
}

// Outputs, placeholders and copies: the program's user reads and writes
// them; group and others only as far as they may read the recording.
TEST(GiveAccessOf, NeverMoreReadableThanTheSource)
{
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t source;
        gid_t sourceGroup;
        mode_t expected;
    } cases[] = {
        {0600, ::getegid(), 0600},
        {0644, ::getegid(), 0644},
        {0640, ::getegid(), 0640},
        {0666, ::getegid(), 0666},
        {0755, ::getegid(), 0644}, // nothing made is executable
        {0400, ::getegid(), 0600},
        {0604, ::getegid(), 0604},
        // Another group's members may read it only where it can be theirs.
        {0640, gid_t(kNobody), mode_t(root ? 0640 : 0600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const TempDir dir;
        const QString path = dir.file(QStringLiteral("made"));
        FileIdentity source;
        source.mode = c.source;
        source.group = c.sourceGroup;
        ASSERT_TRUE(createNewEmptyFile(path, source));
        EXPECT_EQ(modeOf(path), c.expected);
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        if ((c.expected & 0060) != 0) {
            EXPECT_EQ(st.st_gid, c.sourceGroup);
        }
    }
}

TEST(PartFile, OnlyTheProgramsUserReadsAPartFile)
{
    const TempDir dir;
    ::umask(0);
    PartFile part(dir.file(QStringLiteral("news.wmv")));
    ::umask(022);
    EXPECT_EQ(modeOf(part.path()), mode_t(0600));
}

TEST(Files, AFileLiesInAFolderAsItsOpenedFolderSays)
{
    test::FakePlatform fake;
    const TempDir dir;
    const QString rec = dir.mkdir(QStringLiteral("Rec"));
    dir.mkdir(QStringLiteral("Rec/Sub"));
    dir.mkdir(QStringLiteral("Other"));
    QFile::link(rec, dir.file(QStringLiteral("Link")));
    const struct {
        const char* path;
        bool inRec;
    } cases[] = {
        {"Rec/a.mpg", true},      {"Link/a.mpg", true},          {"Rec/Sub/../a.mpg", true},
        {"Rec/Sub/a.mpg", false}, {"Rec/../Other/a.mpg", false}, {"Other/a.mpg", false},
        {"Rec", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fake.files.liesIn(dir.file(QString::fromLatin1(c.path)), {dir.file(QStringLiteral("Other/../Rec"))}),
                  c.inRec)
            << c.path;
}
