/*
 * Tests the Linux side of drive mapping. parseMountInfo and classifyMount are run on mountinfo
 * text. LinuxDriveMap is run on a temporary prefix whose dosdevices folder holds drive-letter
 * symlinks and, optionally, drivetypes and freespace files. LinuxDriveMap turns Windows paths into
 * native ones and back, reports a type and free space for each drive, notices changed links at the
 * next query, and without a dosdevices folder maps C: to the filesystem root.
 */
#include "LinuxDriveMap.h"
#include "MountTable.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tapemill;

TEST(MountTable, ParsesMountInfoLines)
{
    // Fields before " - " are the mount's own, and the type and source follow it. "\040" is the
    // octal escape for a space, and a line without that form is dropped, leaving three entries.
    const QByteArray text =
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 22 0:35 / /media/my\\040card rw shared:20 - vfat /dev/sdb1 rw\n"
        "41 22 0:36 / /mnt/nas rw - nfs4 server:/export rw\n"
        "garbage line\n";
    const QList<MountEntry> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 3);
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/media/my card"));
    EXPECT_EQ(mounts[1].fsType, QStringLiteral("vfat"));
    EXPECT_EQ(mounts[1].source, QStringLiteral("/dev/sdb1"));
    // mountOf takes the longest mount point that is a whole path prefix. "/mnt/nas/x" is under
    // /mnt/nas, but "/mnt/nasty" only shares characters with it, so it falls back to the root's
    // ext4.
    EXPECT_EQ(mountOf(mounts, QStringLiteral("/mnt/nas/x"))->fsType, QStringLiteral("nfs4"));
    EXPECT_EQ(mountOf(mounts, QStringLiteral("/mnt/nasty"))->fsType, QStringLiteral("ext4"));
}

TEST(MountTable, ClassifiesFileSystems)
{
    struct Case {
        const char* fsType;
        const char* source;
        DriveType type;
    } cases[] = {
        {"nfs4", "server:/x", DriveType::Remote},  {"cifs", "//s/share", DriveType::Remote},
        {"fuse.sshfs", "me@host:", DriveType::Remote}, {"tmpfs", "tmpfs", DriveType::RamDisk},
        {"iso9660", "/dev/sr0", DriveType::CdRom}, {"udf", "/dev/sr1", DriveType::CdRom},
        {"overlay", "overlay", DriveType::Fixed},
    };
    // Network types give Remote, tmpfs gives RamDisk, the optical formats give CdRom, and overlay
    // gives Fixed.
    for (const Case& c : cases)
        EXPECT_EQ(classifyMount({QStringLiteral("/m"), QString::fromLatin1(c.fsType), QString::fromLatin1(c.source)}),
                  c.type)
            << c.fsType;
}

class DosDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dosdevices exists before any link is made, because QFile::link needs the folder to be
        // there.
        QDir(dir.path()).mkpath(QStringLiteral("dosdevices"));
        dir.mkdir(QStringLiteral("disk/Rec/Sub"));
        dir.mkdir(QStringLiteral("disk/card"));
        dir.write(QStringLiteral("disk/Rec/News.MPG"), "x");
        // The link names differ in case, "d:" and "E:", so letters are matched either way.
        QFile::link(dir.file(QStringLiteral("disk")), dir.file(QStringLiteral("dosdevices/d:")));
        QFile::link(dir.file(QStringLiteral("disk/card")), dir.file(QStringLiteral("dosdevices/E:")));
    }

    test::TempDir dir;
    LinuxDriveMap drives{dir.path()};
};

TEST_F(DosDevicesTest, WindowsPathsBecomeLinuxPaths)
{
    const QString disk = dir.file(QStringLiteral("disk"));
    struct Case {
        const char* windows;
        QString native;
    } cases[] = {
        {"D:\\Rec\\News.MPG", disk + "/Rec/News.MPG"},
        {"d:\\rec\\news.mpg", disk + "/Rec/News.MPG"}, // case-insensitive where no exact match exists
        {"D:\\Rec\\new.wmv", disk + "/Rec/new.wmv"},   // a file still to be made keeps its name
        {"D:\\", disk},
        {"D:", disk},
        {"D:\\Rec\\..\\..\\..\\etc", disk + "/etc"}, // never above the drive's root
        {"D:\\.\\Rec\\\\Sub", disk + "/Rec/Sub"},
    };
    // Dot-dot segments are resolved against the drive root and cannot climb above it. Three of
    // them from Rec land at the root, where "etc" is then looked up; single dots and the empty
    // segment of a doubled backslash are dropped.
    for (const Case& c : cases)
        EXPECT_EQ(drives.toNative(QString::fromLatin1(c.windows)), c.native) << c.windows;
    // An unmapped letter, a UNC path, a relative path and empty text all give nullopt.
    for (const char* unmapped : {"F:\\x", "\\\\server\\share", "Rec\\x", ""})
        EXPECT_EQ(drives.toNative(QString::fromLatin1(unmapped)), std::nullopt) << unmapped;
}

// The table is kept between queries while the dosdevices folder stays as it
// was; a link added or removed shows up at the next query.
TEST_F(DosDevicesTest, ChangedLinksShowUpAtTheNextQuery)
{
    const QByteArray folder = QFile::encodeName(dir.file(QStringLiteral("dosdevices")));
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    // Setting the folder's times far into the past means the link changes below move its
    // modification time, so the kept table is seen to be out of date.
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), longAgo, 0), 0);
    EXPECT_EQ(drives.toNative(QStringLiteral("E:\\")), dir.file(QStringLiteral("disk/card")));

    QFile::remove(dir.file(QStringLiteral("dosdevices/E:")));
    QFile::link(dir.file(QStringLiteral("disk/Rec")), dir.file(QStringLiteral("dosdevices/f:")));
    // E: was removed and no longer maps; the new f: maps to disk/Rec.
    EXPECT_FALSE(drives.toNative(QStringLiteral("E:\\")));
    EXPECT_EQ(drives.toNative(QStringLiteral("F:\\Sub")), dir.file(QStringLiteral("disk/Rec/Sub")));
}

TEST_F(DosDevicesTest, LinuxPathsBecomeWindowsPathsByLongestPrefix)
{
    EXPECT_EQ(drives.toWindows(dir.file(QStringLiteral("disk/Rec/a.mpg"))), QStringLiteral("D:\\Rec\\a.mpg"));
    EXPECT_EQ(drives.toWindows(dir.file(QStringLiteral("disk/card/a.wmv"))), QStringLiteral("E:\\a.wmv"));
    EXPECT_EQ(drives.toWindows(dir.file(QStringLiteral("disk/card"))), QStringLiteral("E:\\"));
    // "diskette" begins with the text "disk" but is not inside that folder, so it maps to no
    // drive.
    EXPECT_EQ(drives.toWindows(dir.file(QStringLiteral("diskette/a"))), QString());
    EXPECT_EQ(drives.toWindows(QStringLiteral("/usr")), QString());
}

TEST_F(DosDevicesTest, DriveTypesAndTheirOverride)
{
    EXPECT_EQ(drives.driveType(QStringLiteral("D:\\")), DriveType::Fixed);
    // An unmapped letter and a UNC root both report NoRootDir.
    EXPECT_EQ(drives.driveType(QStringLiteral("F:\\")), DriveType::NoRootDir);
    EXPECT_EQ(drives.driveType(QStringLiteral("\\\\server\\share\\")), DriveType::NoRootDir);
    // One letter and one type per line, in either case of letter; F: is not mapped, so its line
    // has no effect.
    dir.write(QStringLiteral("dosdevices/drivetypes"), "e: removable\nD: cdrom\nf: remote\n");
    EXPECT_EQ(drives.driveType(QStringLiteral("E:\\")), DriveType::Removable);
    EXPECT_EQ(drives.driveType(QStringLiteral("d:\\")), DriveType::CdRom);
    EXPECT_EQ(drives.driveType(QStringLiteral("F:\\")), DriveType::NoRootDir); // overrides only mapped letters
    // A card reader without a card keeps its type and has no space; any
    // other drive whose folder is gone has no root.
    QDir(dir.file(QStringLiteral("disk/card"))).removeRecursively();
    // A link to a path that does not exist.
    QFile::link(dir.file(QStringLiteral("gone")), dir.file(QStringLiteral("dosdevices/g:")));
    EXPECT_EQ(drives.driveType(QStringLiteral("E:\\")), DriveType::Removable);
    EXPECT_FALSE(drives.diskFreeSpace(QStringLiteral("E:\\")));
    EXPECT_EQ(drives.driveType(QStringLiteral("G:\\")), DriveType::NoRootDir);
}

TEST_F(DosDevicesTest, FreeSpaceComesFromTheFileSystem)
{
    const auto space = drives.diskFreeSpace(QStringLiteral("D:\\"));
    ASSERT_TRUE(space);
    // The sector size comes back as 512 here, and the cluster counts come from the file system.
    EXPECT_EQ(space->bytesPerSector, 512u);
    EXPECT_GE(space->sectorsPerCluster, 1u);
    EXPECT_GT(space->totalClusters, 0u);
    EXPECT_LE(space->freeClusters, space->totalClusters);
    EXPECT_FALSE(drives.diskFreeSpace(QStringLiteral("Q:\\")));
}

TEST_F(DosDevicesTest, FreeSpaceOverrideStatesMegabytes)
{
    dir.write(QStringLiteral("dosdevices/freespace"), "D: 400\nq: 900\ne: lots\n");
    const auto space = drives.diskFreeSpace(QStringLiteral("d:\\"));
    ASSERT_TRUE(space);
    const std::uint64_t clusterBytes = std::uint64_t(space->sectorsPerCluster) * space->bytesPerSector;
    // The megabyte figure is turned into free clusters, so free clusters times cluster bytes,
    // divided by 1024 * 1024, gives 400 again.
    EXPECT_EQ(space->freeClusters * clusterBytes / (1024 * 1024), 400u);
    EXPECT_FALSE(drives.diskFreeSpace(QStringLiteral("Q:\\"))); // overrides only mapped letters
    // "lots" is ignored, so E: reports its real space.
    EXPECT_TRUE(drives.diskFreeSpace(QStringLiteral("E:\\")));  // a word that is no number is ignored
}

TEST(DefaultDrives, CIsTheRootWithoutDosDevices)
{
    test::TempDir dir;
    LinuxDriveMap drives(dir.path());
    EXPECT_EQ(drives.toNative(QStringLiteral("C:\\usr")), QStringLiteral("/usr"));
    EXPECT_EQ(drives.toWindows(QStringLiteral("/usr/bin")), QStringLiteral("C:\\usr\\bin"));
    EXPECT_NE(drives.driveType(QStringLiteral("C:\\")), DriveType::NoRootDir);
}
