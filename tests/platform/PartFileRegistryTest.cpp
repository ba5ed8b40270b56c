#include "PartFileRegistry.h"
#include "TempDir.h"

#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
             registry.add(part.path, part.device, part.inode);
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
             registry.add(part.path, part.device, part.inode);
             const Made other = makeFile(dir, QStringLiteral("other")); // made while the part lives: another inode
             ::rename(other.path.constData(), part.path.constData());
             return part.path;
         },
         true},
        {"a noted part file whose renaming failed",
         [](PartFileRegistry& registry, const TempDir& dir) {
             const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
             registry.add(part.path, part.device, part.inode);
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

TEST(PartFileRegistry, ANamedFileIsNoLongerAPartFile)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    registry.add(part.path, part.device, part.inode);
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
    registry.add(part.path, other.device, other.inode); // noted, but the path names another file
    registry.drop(part.path);
    EXPECT_TRUE(exists(part.path));

    registry.add(part.path, part.device, part.inode);
    registry.drop(part.path);
    EXPECT_FALSE(exists(part.path));
}

TEST(PartFileRegistry, OnceEndingNoPartFileIsTakenOnOrNamed)
{
    const TempDir dir;
    PartFileRegistry registry;
    const Made part = makeFile(dir, QStringLiteral(".tapemill-AbCdEf.part"));
    registry.removeAllAndClose();
    EXPECT_FALSE(registry.add(part.path, part.device, part.inode));
    bool renamed = false;
    EXPECT_FALSE(registry.name(part.path, [&] { return renamed = true; }));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(renamed);
}
