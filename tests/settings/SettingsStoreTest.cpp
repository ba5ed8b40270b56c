#include "FakePlatform.h"
#include "settings/SettingsStore.h"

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
