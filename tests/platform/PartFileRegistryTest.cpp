#include "PartFile.h"
#include "PartFileRegistry.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tapemill;
using tapemill::test::TempDir;

namespace {

struct Made {
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
};

Made makeFile(const TempDir& dir, const QString& name)
{
    dir.write(name, "part");
    Made made{QFile::encodeName(dir.file(name))};
    struct stat st {};
    ::lstat(made.path.constData(), &st);
    made.device = st.st_dev;
    made.inode = st.st_ino;
    return made;
}

bool exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

TEST(PartFileRegistry, TheEndRemovesOnlyTheFilesNotedByTheirIdentity)
{
    const struct {
        const char* what;
        std::function<QByteArray(PartFileRegistry&, const TempDir&)> arrange;
        bool remains;
    } cases[] = {
        {"a noted part file",
         [](PartFileRegistry& registry, const TempDir& dir) {
             const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.device, part.inode, -1);
             return part.path;
         },
         false},
        {"a file of someone else with a part file's name",
         [](PartFileRegistry&, const TempDir& dir) {
             return makeFile(dir, QStringLiteral(".tapemill-XyZ123.part")).path;
         },
         true},
        {"a file that took the name of a noted one",
         [](PartFileRegistry& registry, const TempDir& dir) {
             const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.device, part.inode, -1);
             const Made other = makeFile(dir, QStringLiteral("other")); // made while the part lives: another inode
             ::rename(other.path.constData(), part.path.constData());
             return part.path;
         },
         true},
        {"a noted part file whose renaming failed",
         [](PartFileRegistry& registry, const TempDir& dir) {
             const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.device, part.inode, -1);
             registry.name(part.path, [] { return false; });
             return part.path;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        PartFileRegistry registry;
        const QByteArray path = c.arrange(registry, dir);
        registry.removeAllAndClose();
        EXPECT_EQ(exists(path), c.remains);
    }
}

TEST(PartFileRegistry, APartFileWhoseFolderWasMovedIsRemovedWhereItIsNow)
{
    const TempDir dir;
    dir.mkdir(QStringLiteral("Rec"));
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral("Rec/.tapemill-AbCdEf.part"));
    const int fd = ::open(part.path.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    registry.add(part.path, part.device, part.inode, fd);
    ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("Rec")), dir.file(QStringLiteral("Moved"))));
    registry.removeAllAndClose();
    ::close(fd);
    EXPECT_FALSE(exists(QFile::encodeName(dir.file(QStringLiteral("Moved/.tapemill-AbCdEf.part")))));
}

// Outputs and copies are written in the folder they were begun in; a folder
// put in its place meanwhile gets nothing, and nothing is left behind.
TEST(PartFile, AFileGoesWhereItsFolderWentAndLeavesNothingBehind)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        const TempDir dir;
        dir.mkdir(QStringLiteral("Rec"));
        {
            PartFile part(dir.file(QStringLiteral("Rec/news.wmv")));
            ASSERT_EQ(::write(part.handle(), "wmv", 3), 3);
            ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("Rec")), dir.file(QStringLiteral("Moved"))));
            dir.mkdir(QStringLiteral("Rec"));
            if (commit)
                part.commit();
        }
        EXPECT_EQ(QFile::exists(dir.file(QStringLiteral("Moved/news.wmv"))), commit);
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("Rec"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("Moved"))).entryList({QStringLiteral(".tapemill-*")}, QDir::Hidden | QDir::Files).isEmpty());
    }
}

// A run that was killed left its part files; the next start removes them,
// and only them, by their identity.
TEST(PartFileRegistry, TheNextStartRemovesWhatAKilledRunLeft)
{
    const struct {
        const char* what;
        // Gives a descriptor to close once the next run has started, or -1.
        std::function<int(const Made&, const TempDir&)> meanwhile;
        bool remains;
    } cases[] = {
        {"left as it was", [](const Made&, const TempDir&) { return -1; }, false},
        {"another file under its name",
         [](const Made& part, const TempDir& dir) {
             const Made other = makeFile(dir, QStringLiteral("other"));
             ::rename(other.path.constData(), part.path.constData());
             return -1;
         },
         true},
        {"held by a writer",
         [](const Made& part, const TempDir&) {
             const int fd = ::open(part.path.constData(), O_RDONLY | O_CLOEXEC);
             ::flock(fd, LOCK_EX);
             return fd;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const QByteArray list = QFile::encodeName(dir.file(QStringLiteral("Tapemill.parts")));
        const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
        {
            PartFileRegistry killedRun;
            killedRun.keepListIn(list);
            killedRun.add(part.path, part.device, part.inode, -1);
        }
        const int writer = c.meanwhile(part, dir);
        PartFileRegistry nextRun;
        nextRun.keepListIn(list);
        nextRun.removeLeftovers();
        EXPECT_EQ(exists(part.path), c.remains);
        if (writer >= 0)
            ::close(writer);
    }
}

TEST(PartFileRegistry, ANamedOrDroppedFileIsStruckOffTheList)
{
    const TempDir dir;
    const QByteArray list = QFile::encodeName(dir.file(QStringLiteral("Tapemill.parts")));
    const Made named = makeFile(dir, QStringLiteral(".tapemill-Named1.part"));
    {
        PartFileRegistry run;
        run.keepListIn(list);
        run.add(named.path, named.device, named.inode, -1);
        ASSERT_TRUE(run.name(named.path, [] { return true; }));
    }
    // The name now belongs to whatever took it; the list no longer holds it.
    PartFileRegistry nextRun;
    nextRun.keepListIn(list);
    nextRun.removeLeftovers();
    EXPECT_TRUE(exists(named.path));
}

TEST(PartFileRegistry, ANamedFileIsNoLongerAPartFile)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    registry.add(part.path, part.device, part.inode, -1);
    ASSERT_TRUE(registry.name(part.path, [] { return true; }));
    // Whatever lies at that path by now is not the program's part file.
    registry.removeAllAndClose();
    EXPECT_TRUE(exists(part.path));
}

TEST(PartFileRegistry, DropRemovesTheFileOnlyWhileThePathNamesIt)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    const Made other = makeFile(dir, QStringLiteral("other"));
    registry.add(part.path, other.device, other.inode, -1); // noted, but the path names another file
    registry.drop(part.path);
    EXPECT_TRUE(exists(part.path));

    registry.add(part.path, part.device, part.inode, -1);
    registry.drop(part.path);
    EXPECT_FALSE(exists(part.path));
}

TEST(PartFileRegistry, OnceEndingNoPartFileIsTakenOnOrNamed)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    registry.removeAllAndClose();
    EXPECT_FALSE(registry.add(part.path, part.device, part.inode, -1));
    bool renamed = false;
    EXPECT_FALSE(registry.name(part.path, [&] { return renamed = true; }));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(renamed);
}
