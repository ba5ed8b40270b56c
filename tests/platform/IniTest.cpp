#include "AtomicWrite.h"
#include "Error.h"
#include "FakePlatform.h"
#include "FileIdentity.h"
#include "IniText.h"
#include "PartFile.h"
#include "PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tapemill;

TEST(IniText, LookupFollowsWindowsRules)
{
    const QByteArray text = "; comment\r\n[Other]\r\n0=other\r\n[Do Not Edit]\r\n0=D:\\Rec\r\n 1 = 2 \r\n3=\r\n"
                            "0=second\r\n[do not edit]\r\n4=later section\r\n";
    struct Case {
        const char* section;
        const char* key;
        std::optional<QByteArray> value;
    } cases[] = {
        {"Do Not Edit", "0", QByteArray("D:\\Rec")}, // the first occurrence counts
        {"DO NOT EDIT", "0", QByteArray("D:\\Rec")}, // sections ignore case
        {"Do Not Edit", "1", QByteArray("2")},       // blanks around key and value
        {"Do Not Edit", "3", QByteArray("")},        // present but empty
        {"Do Not Edit", "4", std::nullopt},          // only the first section counts
        {"Do Not Edit", "9", std::nullopt},
        {"Missing", "0", std::nullopt},
        {"Other", "0", QByteArray("other")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::lookup(text, c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(IniText, WithValueKeepsEveryOtherLine)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"new file", "", "[S]\r\nk=v\r\n"},
        {"new section", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        {"no final line break", "[A]\r\nx=1", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        {"replaced in place", "[S]\r\n; note\r\nK = old\r\nz=2\r\n", "[S]\r\n; note\r\nk=v\r\nz=2\r\n"},
        {"new key after the last line of its section", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
         "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n"},
        {"Linux line breaks kept", "[S]\na=1\n", "[S]\na=1\nk=v\n"},
        {"binary garbage kept", QByteArray("\x01\xff\xfe[\n", 5) + "[S]\r\n", QByteArray("\x01\xff\xfe[\n", 5) + "[S]\r\nk=v\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::withValue(c.before, "S", "k", "v"), c.after) << c.name;
}

TEST(IniText, ValueCannotAddLines)
{
    const QByteArray text = ini::withValue("", "S", "0", "a\r\n1=injected\nb");
    EXPECT_EQ(ini::lookup(text, "S", "1"), std::nullopt);
    EXPECT_EQ(ini::lookup(text, "S", "0"), QByteArray("a  1=injected b"));
}

class PrivateProfileTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    PrivateProfile profile{fake.files};
    const QString path = QStringLiteral("C:\\Tapemill\\t.ini");
};

TEST_F(PrivateProfileTest, MissingFileGivesDefaultAndFirstWriteCreatesIt)
{
    EXPECT_EQ(profile.getString("S", "0", "dflt", path, 256), QStringLiteral("dflt"));
    EXPECT_TRUE(profile.writeString("S", "0", "x", path));
    EXPECT_EQ(fake.readFile(path), QByteArray("[S]\r\n0=x\r\n"));
    EXPECT_EQ(profile.getString("S", "0", "dflt", path, 256), QStringLiteral("x"));
}

TEST_F(PrivateProfileTest, ReadIsCutToTheBuffer)
{
    ASSERT_TRUE(profile.writeString("S", "0", QString(300, u'a'), path));
    EXPECT_EQ(profile.getString("S", "0", "", path, 256), QString(255, u'a'));
    // A character of several bytes is never split.
    ASSERT_TRUE(profile.writeString("S", "0", QString(254, u'a') + QStringLiteral("é"), path));
    EXPECT_EQ(profile.getString("S", "0", "", path, 256), QString(254, u'a'));
}

TEST_F(PrivateProfileTest, OverLongLinesAndGarbageDoNotBreakReading)
{
    fake.writeFile(path, QByteArray(1 << 19, '\xff') + "\n[S]\n0=" + QByteArray(100000, 'b') + "\n1=ok\n");
    EXPECT_EQ(profile.getString("S", "1", "", path, 256), QStringLiteral("ok"));
    EXPECT_EQ(profile.getString("S", "0", "", path, 256).size(), 255);
}

TEST_F(PrivateProfileTest, AFileLargerThanAnyProfileIsNeitherReadNorWrittenOver)
{
    const QByteArray huge = "[S]\n1=ok\n" + QByteArray(Files::kMaxReadBytes, 'x');
    fake.writeFile(path, huge);
    EXPECT_EQ(profile.getString("S", "1", "dflt", path, 256), QStringLiteral("dflt"));
    EXPECT_FALSE(profile.writeString("S", "1", "new", path));
    EXPECT_EQ(fake.readFile(path), huge);
}

TEST_F(PrivateProfileTest, RefusedWritesReportFailureAndKeepTheFile)
{
    ASSERT_TRUE(profile.writeString("S", "0", "old", path));
    QFile::setPermissions(fake.native(path), QFileDevice::ReadOwner);
    EXPECT_FALSE(profile.writeString("S", "0", "new", path));
    EXPECT_EQ(profile.getString("S", "0", "", path, 256), QStringLiteral("old"));

    EXPECT_FALSE(profile.writeString("S", "0", "x", QStringLiteral("C:\\NoSuchFolder\\t.ini")));
    EXPECT_FALSE(profile.writeString("S", "0", "x", QStringLiteral("Q:\\unmapped.ini")));
}

// A writer killed at any moment leaves either the old or the new file whole.
TEST(AtomicWrite, SurvivesAKillAtAnyMoment)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Tapemill.ini"));
    const QByteArray oldText = "[S]\r\n0=" + QByteArray(200000, 'o') + "\r\n";
    const QByteArray newText = "[S]\r\n0=" + QByteArray(300000, 'n') + "\r\n";
    std::mt19937 random(20261212);
    for (int run = 0; run < 40; ++run) {
        writeFileAtomically(path, oldText);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                writeFileAtomically(path, newText);
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const QByteArray now = dir.read(QStringLiteral("Tapemill.ini"));
        EXPECT_TRUE(now == oldText || now == newText) << "run " << run << ": " << now.size() << " bytes";
    }
}

TEST(AtomicWrite, KeepsPermissionsAndRefusesReadOnlyFiles)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("f"));
    writeFileAtomically(path, "a");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    writeFileAtomically(path, "b");
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser | QFileDevice::ReadOther);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_THROW(writeFileAtomically(path, "c"), Error);
    EXPECT_EQ(dir.read(QStringLiteral("f")), QByteArray("b"));
}

// Only the file that was there when the write began is replaced: a file
// that took its name meanwhile stays, and no part file is left beside it.
TEST(AtomicWrite, ReplacesOnlyTheFileItMeant)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Tapemill.ini"));
    writeFileAtomically(path, "old");
    const auto meant = identityOf(path);
    ASSERT_TRUE(meant);
    {
        PartFile part(path);
        ASSERT_EQ(::write(part.handle(), "new", 3), 3);
        writeFileAtomically(dir.file(QStringLiteral("other")), "other");
        ASSERT_TRUE(QFile::remove(path) && QFile::rename(dir.file(QStringLiteral("other")), path));
        EXPECT_THROW(part.commitReplacing(*meant), Error);
    }
    EXPECT_EQ(dir.read(QStringLiteral("Tapemill.ini")), QByteArray("other"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tapemill.ini")});

    PartFile part(path);
    ASSERT_EQ(::write(part.handle(), "new", 3), 3);
    part.commitReplacing(*identityOf(path));
    EXPECT_EQ(dir.read(QStringLiteral("Tapemill.ini")), QByteArray("new"));
}
