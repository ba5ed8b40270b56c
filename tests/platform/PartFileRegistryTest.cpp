/*
 * Tests PartFileRegistry, which notes part files by path, file identity and an open folder
 * descriptor. It also tests PartFile, which writes beside its target and gives the file its name
 * on commit. The end of a run, drop and removeLeftovers each remove a path only while it still
 * names the noted identity. A successful name strikes the file off. With keepListIn the registry
 * keeps a list file, so the next run's removeLeftovers can remove what a killed run left. It does
 * so only for part-file names of this user, in the folders given, whose identity still matches.
 * Once removeAllAndClose has run, add and name refuse.
 */
#include "PartFileRegistry.h"
#include "FolderAccess.h"
#include "PartFile.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tapemill;
using tapemill::test::TempDir;

namespace {

// A file as the registry notes it, with its folder open as a part file
// holds it.
struct Made {
    // The path in file-system bytes, used both for the registry calls and for lstat.
    QByteArray path;
    // The identity read when the file was made, which is later compared with whatever the path
    // then names.
    FileIdentity identity;
    // Holds the folder open for as long as Made lives, so the raw descriptor passed to add stays
    // valid until the registry is done with it.
    OwnedFd folder;
};

// value() throws when the identity cannot be read, so a setup failure stops the test rather than
// passing an empty identity along.
Made makeFile(const TempDir& dir, const QString& name)
{
    dir.write(name, "part");
    const QString path = dir.file(name);
    return Made{QFile::encodeName(path), identityOf(path).value(), openFolder(QFileInfo(path).path())};
}

// Uses lstat, so a symbolic link left at the path counts as present by itself and is not followed.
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
        std::function<Made(PartFileRegistry&, const TempDir&)> arrange;
        bool remains;
    } cases[] = {
        {"a noted part file",
         [](PartFileRegistry& registry, const TempDir& dir) {
             Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             // -1 passes no open descriptor of the file itself, only its folder.
             registry.add(part.path, part.identity, -1, part.folder.get());
             return part;
         },
         false},
        {"a file of someone else with a part file's name",
         [](PartFileRegistry&, const TempDir& dir) { return makeFile(dir, QStringLiteral(".tapemill-XyZ123.part")); },
         true},
        {"a file that took the name of a noted one",
         [](PartFileRegistry& registry, const TempDir& dir) {
             Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.identity, -1, part.folder.get());
             // Made while the part file still exists, so it gets a different inode. After the
             // rename, the path names a file whose identity does not match the noted one.
             const Made other = makeFile(dir, QStringLiteral("other")); // made while the part lives: another inode
             ::rename(other.path.constData(), part.path.constData());
             return part;
         },
         true},
        {"a noted part file whose renaming failed",
         [](PartFileRegistry& registry, const TempDir& dir) {
             Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.identity, -1, part.folder.get());
             // The callback reports a failed renaming, so the file stays noted as a part file and
             // the end of the run removes it.
             registry.name(part.path, [] { return false; });
             return part;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        PartFileRegistry registry;
        const Made part = c.arrange(registry, dir);
        // The end of the run removes every noted part file that still matches its identity.
        registry.removeAllAndClose();
        EXPECT_EQ(exists(part.path), c.remains);
    }
}

TEST(PartFileRegistry, APartFileWhoseFolderWasMovedIsRemovedWhereItIsNow)
{
    const TempDir dir;
    dir.mkdir(QStringLiteral("Rec"));
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral("Rec/.tapemill-AbCdEf.part"));
    // The file stays open through this descriptor while its folder is moved. The registry reaches
    // it through the folder descriptor, so the file under Moved is removed, and the new Rec file
    // with the same name is kept.
    const int fd = ::open(part.path.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    registry.add(part.path, part.identity, fd, part.folder.get());
    ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("Rec")), dir.file(QStringLiteral("Moved"))));
    dir.mkdir(QStringLiteral("Rec"));
    dir.write(QStringLiteral("Rec/.tapemill-AbCdEf.part"), "another's");
    registry.removeAllAndClose();
    ::close(fd);
    EXPECT_FALSE(exists(QFile::encodeName(dir.file(QStringLiteral("Moved/.tapemill-AbCdEf.part")))));
    EXPECT_EQ(dir.read(QStringLiteral("Rec/.tapemill-AbCdEf.part")), "another's");
}

// Outputs and copies are written in the folder they were begun in; a folder
// put in its place meanwhile gets nothing, and nothing is left behind.
TEST(PartFile, AFileGoesWhereItsFolderWentAndLeavesNothingBehind)
{
    // Each pass either commits, or discards the file by leaving the PartFile's scope without
    // committing.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        const TempDir dir;
        dir.mkdir(QStringLiteral("Rec"));
        {
            // The PartFile holds Rec open. After Rec is renamed to Moved and a fresh Rec is made,
            // commit puts news.wmv into Moved.
            PartFile part(dir.file(QStringLiteral("Rec/news.wmv")));
            ASSERT_EQ(::write(part.handle(), "wmv", 3), 3);
            ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("Rec")), dir.file(QStringLiteral("Moved"))));
            dir.mkdir(QStringLiteral("Rec"));
            if (commit)
                part.commit();
        }
        EXPECT_EQ(QFile::exists(dir.file(QStringLiteral("Moved/news.wmv"))), commit);
        // The fresh Rec receives nothing, not even a part file.
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("Rec"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // In both cases no part file is left behind in the moved folder.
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
            // Leaving this block without removeAllAndClose stands for a killed run. The "held by a
            // writer" case shows that both the part file and its line in the list stay for the
            // next run.
            PartFileRegistry killedRun;
            killedRun.keepListIn(list);
            killedRun.add(part.path, part.identity, -1, part.folder.get());
        }
        // This runs between the two runs, the way another program could act while none is running.
        const int writer = c.meanwhile(part, dir);
        PartFileRegistry nextRun;
        nextRun.keepListIn(list);
        // Leftovers are removed only inside the folders given here.
        nextRun.removeLeftovers({dir.path()});
        EXPECT_EQ(exists(part.path), c.remains);
        // The descriptor is closed only after the check, so its lock holds while removeLeftovers
        // runs.
        if (writer >= 0)
            ::close(writer);
    }
}

// The list in the program's folder may have been written by anyone who
// could write there: a line acts only on a part file of this user, in a
// folder the program writes into, that is still the file of its identity.
// The file system's identity tells a file whose disk came back under another
// device number; a line of an earlier version, without one, is matched by
// the device as before.
TEST(PartFileRegistry, TheListOfAKilledRunIsTrustedOnlySoFar)
{
    // A list line has '+', the device, the inode and the path in hex, and may add the volume. For
    // example, device 2049, inode 12 and path "/a" give "+ 2049 12 2f61".
    const auto line = [](const Made& part, quint64 device, std::optional<quint64> volume) {
        QByteArray text =
            "+ " + QByteArray::number(device) + ' ' + QByteArray::number(part.identity.inode) + ' ' + part.path.toHex();
        // Without a volume the line ends after the path, and the file is then matched by device
        // alone. That is why a different device keeps it.
        return volume ? text + ' ' + QByteArray::number(*volume) + '\n' : text + '\n';
    };
    const struct {
        const char* what;
        const char* file;
        std::function<QByteArray(const Made&)> listLine;
        bool remains;
    } cases[] = {
        {"as noted", "Rec/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device, p.identity.volume); }, false},
        {"its disk under another device number", "Rec/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device + 1, p.identity.volume); }, false},
        {"an earlier version's line", "Rec/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device, std::nullopt); }, false},
        {"an earlier version's line of another device", "Rec/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device + 1, std::nullopt); }, true},
        {"another volume", "Rec/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device, p.identity.volume + 2); }, true},
        {"no part file's name", "Rec/news.wmv",
         [&](const Made& p) { return line(p, p.identity.device, p.identity.volume); }, true},
        {"a folder the program does not write", "Elsewhere/.tapemill-AbCdEf.part",
         [&](const Made& p) { return line(p, p.identity.device, p.identity.volume); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        dir.mkdir(QStringLiteral("Rec"));
        dir.mkdir(QStringLiteral("Elsewhere"));
        const Made part = makeFile(dir, QString::fromLatin1(c.file));
        // A volume of 0 means the file system gives no identity of its own, so the cases that
        // change the device could not be told apart.
        if (part.identity.volume == 0)
            GTEST_SKIP() << "this file system tells no identity of its own";
        // The list is written by hand, as anyone able to write into that folder could.
        dir.write(QStringLiteral("Tapemill.parts"), c.listLine(part));
        PartFileRegistry nextRun;
        nextRun.keepListIn(QFile::encodeName(dir.file(QStringLiteral("Tapemill.parts"))));
        // Only Rec is passed in, so the file under Elsewhere stays even when its line matches.
        nextRun.removeLeftovers({dir.file(QStringLiteral("Rec"))});
        EXPECT_EQ(exists(part.path), c.remains);
    }
}

TEST(PartFileRegistry, APartFileOfAnotherUserIsNeverALeftover)
{
    // Only root can give a file to another user with chown.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const TempDir dir;
    const QByteArray list = QFile::encodeName(dir.file(QStringLiteral("Tapemill.parts")));
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    // The file now belongs to another user and group, so removeLeftovers must leave it even though
    // the list notes it.
    ASSERT_EQ(::chown(part.path.constData(), 65534, 65534), 0);
    {
        PartFileRegistry killedRun;
        killedRun.keepListIn(list);
        killedRun.add(part.path, part.identity, -1, part.folder.get());
    }
    PartFileRegistry nextRun;
    nextRun.keepListIn(list);
    nextRun.removeLeftovers({dir.path()});
    EXPECT_TRUE(exists(part.path));
}

TEST(PartFileRegistry, ANamedOrDroppedFileIsStruckOffTheList)
{
    const TempDir dir;
    const QByteArray list = QFile::encodeName(dir.file(QStringLiteral("Tapemill.parts")));
    const Made named = makeFile(dir, QStringLiteral(".tapemill-Named1.part"));
    {
        PartFileRegistry run;
        run.keepListIn(list);
        run.add(named.path, named.identity, -1, named.folder.get());
        // A callback that returns true means the renaming worked, so the file is struck off the
        // list and the next run leaves whatever lies at that path.
        ASSERT_TRUE(run.name(named.path, [] { return true; }));
    }
    // The name now belongs to whatever took it; the list no longer holds it.
    PartFileRegistry nextRun;
    nextRun.keepListIn(list);
    nextRun.removeLeftovers({dir.path()});
    EXPECT_TRUE(exists(named.path));
}

TEST(PartFileRegistry, ANamedFileIsNoLongerAPartFile)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    registry.add(part.path, part.identity, -1, part.folder.get());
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
    // Noted with the other file's identity, so drop finds that the path names a different file and
    // keeps it.
    registry.add(part.path, other.identity, -1, part.folder.get()); // noted, but the path names another file
    registry.drop(part.path);
    EXPECT_TRUE(exists(part.path));

    registry.add(part.path, part.identity, -1, part.folder.get());
    registry.drop(part.path);
    EXPECT_FALSE(exists(part.path));
}

TEST(PartFileRegistry, OnceEndingNoPartFileIsTakenOnOrNamed)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    // Ending first puts the registry in a state where it refuses all later work.
    registry.removeAllAndClose();
    EXPECT_FALSE(registry.add(part.path, part.identity, -1, part.folder.get()));
    bool renamed = false;
    // name fails without calling the renaming callback and sets errno to ECANCELED.
    EXPECT_FALSE(registry.name(part.path, [&] { return renamed = true; }));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(renamed);
}
