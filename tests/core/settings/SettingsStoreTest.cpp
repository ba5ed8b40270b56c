#include "FakePlatform.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

class SettingsStoreTest : public ::testing::Test {
protected:
    QByteArray fileText() const { return fake.readFile(QStringLiteral("C:\\Tapemill\\Tapemill.ini")); }

    test::FakePlatform fake;
    SettingsStore store{fake.files, fake.programFolder};
};

TEST_F(SettingsStoreTest, FileLiesInTheProgramFolder)
{
    struct Case {
        const char* folder;
        const char* file;
    } cases[] = {
        {"C:\\Tapemill", "C:\\Tapemill\\Tapemill.ini"},
        {"C:\\", "C:\\Tapemill.ini"},
        {"C:\\\\A\\\\\\B", "C:\\A\\\\B\\Tapemill.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsStore(fake.files, QString::fromLatin1(c.folder)).settingsFilePath(), QString::fromLatin1(c.file));
}

TEST_F(SettingsStoreTest, MissingFileGivesEveryDefault)
{
    for (int key = 0; key <= 13; ++key)
        EXPECT_EQ(store.ReadSetting(key, QStringLiteral("d%1").arg(key)), QStringLiteral("d%1").arg(key));
}

TEST_F(SettingsStoreTest, WritesAreReadBack)
{
    EXPECT_TRUE(store.WriteSetting(key::kTargetFolder, QStringLiteral("D:\\Rec")));
    EXPECT_EQ(fileText(), QByteArray("[Do Not Edit]\r\n0=D:\\Rec\r\n"));
    EXPECT_TRUE(store.WriteSetting(key::kTargetFolder, QStringLiteral("E:\\Rec")));
    EXPECT_TRUE(store.WriteSetting(key::kRunMode, QString()));
    EXPECT_EQ(fileText(), QByteArray("[Do Not Edit]\r\n0=E:\\Rec\r\n6=\r\n"));
    // Empty is a value, not a missing key.
    EXPECT_EQ(store.ReadSetting(key::kRunMode, QStringLiteral("0")), QString());
}

// The program's own keys stay out of the numbered keys' section.
TEST_F(SettingsStoreTest, TheProgramsOwnKeyHasASectionOfItsOwn)
{
    EXPECT_TRUE(store.WriteSetting(key::kTargetFolder, QStringLiteral("D:\\Rec")));
    EXPECT_TRUE(store.WriteSetting(key::kNotifications, QStringLiteral("0")));
    EXPECT_EQ(fileText(), QByteArray("[Do Not Edit]\r\n0=D:\\Rec\r\n[Desktop]\r\nNotifications=0\r\n"));
    EXPECT_EQ(store.ReadSetting(key::kNotifications, QStringLiteral("1")), QStringLiteral("0"));
}

TEST_F(SettingsStoreTest, LongValuesAreCutTo255Bytes)
{
    EXPECT_TRUE(store.WriteSetting(key::kLocalFolder, QStringLiteral("C:\\") + QString(400, u'x')));
    EXPECT_EQ(store.ReadSetting(key::kLocalFolder, QString()).toUtf8().size(), 255);
}

TEST_F(SettingsStoreTest, RefusedWriteIsReported)
{
    ASSERT_TRUE(store.WriteSetting(key::kStandby, QStringLiteral("1")));
    QFile::setPermissions(fake.native(store.settingsFilePath()), QFileDevice::ReadOwner);
    EXPECT_FALSE(store.WriteSetting(key::kStandby, QStringLiteral("0")));
    EXPECT_EQ(store.ReadSetting(key::kStandby, QStringLiteral("0")), QStringLiteral("1"));
}

TEST_F(SettingsStoreTest, AFileThatIsNotTextIsNamedWithItsReasonAndNeverWritten)
{
    const QString path = store.settingsFilePath();
    const struct Case {
        const char* name;
        QByteArray bytes; // empty: a folder in the file's place
        const char* reason;
    } cases[] = {
        {"folder", {}, "it is a folder, not a file."},
        {"UTF-16LE", QByteArray("\xFF\xFE[\0D\0", 6), "it is UTF-16 text."},
        {"UTF-16BE", QByteArray("\xFE\xFF\0[\0D", 6), "it is UTF-16 text."},
        {"NUL bytes", QByteArray("[Do Not Edit]\r\n0=\0\0", 19), "it holds bytes that are not text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString native = fake.native(path);
        QFile::remove(native);
        QDir(native).removeRecursively();
        if (c.bytes.isEmpty())
            QDir().mkpath(native);
        else
            fake.writeFile(path, c.bytes);
        const auto message = store.unreadableMessage();
        ASSERT_TRUE(message.has_value());
        EXPECT_TRUE(message->startsWith(QStringLiteral("The settings file %1 cannot be read: %2").arg(native, c.reason)))
            << message->toStdString();
        EXPECT_EQ(store.ReadSetting(key::kTargetFolder, QStringLiteral("default")), QStringLiteral("default"));
        EXPECT_FALSE(store.WriteSetting(key::kTargetFolder, QStringLiteral("D:\\Rec")));
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(fileText(), c.bytes);
        }
    }
}

TEST_F(SettingsStoreTest, AUtf8MarkIsReadPast)
{
    fake.writeFile(store.settingsFilePath(), "\xEF\xBB\xBF[Do Not Edit]\r\n0=D:\\Rec\r\n");
    EXPECT_FALSE(store.unreadableMessage());
    EXPECT_EQ(store.ReadSetting(key::kTargetFolder, QString()), QStringLiteral("D:\\Rec"));
    EXPECT_TRUE(store.WriteSetting(key::kExtIndex, QStringLiteral("1")));
    EXPECT_EQ(fileText(), QByteArray("[Do Not Edit]\r\n0=D:\\Rec\r\n1=1\r\n"));
}

TEST_F(SettingsStoreTest, AMissingFileCanBeRead)
{
    EXPECT_FALSE(store.unreadableMessage());
}
