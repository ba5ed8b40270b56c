/*
 * Checks EnsureMp3CodecEntry against a fake platform whose registry is kept in a file in the
 * program folder and whose message boxes replay queued answers and record each box they show. Each
 * test sets up the registry, its file or that file's permissions, queues answers and calls the
 * function. It then checks the return value, the message left behind, the boxes shown and whether
 * the value now exists. The fixture's message starts as a non-empty text so a test can tell
 * whether the call cleared or replaced it.
 */
#include "Catalogue.h"
#include "FakePlatform.h"
#include "session/Mp3CodecEntry.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tapemill;

class Mp3CodecEntryTest : public ::testing::Test {
protected:
    // Host path of the registry's backing file, with fake.native mapping the program's Windows
    // path onto the host file system; tests that lock the file go through this.
    QString storePath() const { return fake.native(QStringLiteral("C:\\Tapemill\\") + FileRegistry::fileName()); }
    bool valuePresent() const { return fake.registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), 128).has_value(); }

    test::FakePlatform fake;
    QString message = QStringLiteral("stale");
};

TEST_F(Mp3CodecEntryTest, ValuePresentAsksNothing)
{
    // An empty value is enough, because the call only needs the value to exist, not to hold any
    // text.
    ASSERT_TRUE(fake.registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString()));
    EXPECT_TRUE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(message, QString());
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
}

TEST_F(Mp3CodecEntryTest, YesAddsTheValueOnce)
{
    fake.messageBoxes.queueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    ASSERT_EQ(fake.messageBoxes.shown().size(), 1);
    EXPECT_EQ(fake.messageBoxes.shown()[0].text, GetRcString(MessageId::AddMp3Entry));
    EXPECT_EQ(fake.messageBoxes.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.messageBoxes.shown()[0].icon, MessageIcon::None);
    // The entry is written as an empty string, so the second call finds it and shows no further
    // box.
    EXPECT_EQ(fake.registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), 128), QString());
    EXPECT_TRUE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(fake.messageBoxes.shown().size(), 1);
}

TEST_F(Mp3CodecEntryTest, NoLeavesTheRegistryAlone)
{
    fake.messageBoxes.queueAnswer(MessageAnswer::No);
    EXPECT_FALSE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(message, GetRcString(MessageId::Mp3Unavailable));
    EXPECT_FALSE(valuePresent());
}

TEST_F(Mp3CodecEntryTest, RefusedWriteShowsTheRightsMessage)
{
    // A read-only backing file makes the write after the Yes answer fail, and that failure brings
    // up a second box with the critical icon.
    QFile::setPermissions(storePath(), QFileDevice::ReadOwner);
    fake.messageBoxes.queueAnswer(MessageAnswer::Yes);
    EXPECT_FALSE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(message, GetRcString(MessageId::Mp3Unavailable));
    ASSERT_EQ(fake.messageBoxes.shown().size(), 2);
    EXPECT_EQ(fake.messageBoxes.shown()[1].text, GetRcString(MessageId::NoRightToAddEntry));
    EXPECT_EQ(fake.messageBoxes.shown()[1].icon, MessageIcon::Critical);
    EXPECT_FALSE(valuePresent());
}

TEST_F(Mp3CodecEntryTest, MissingKeyMeansNoEncoder)
{
    // The file now holds only an unrelated section, so the key itself is gone and the call gives
    // up without asking anything.
    fake.writeFile(QStringLiteral("C:\\Tapemill\\") + FileRegistry::fileName(), "[Other]\r\n");
    EXPECT_FALSE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(message, GetRcString(MessageId::EncoderNotInstalled));
    EXPECT_TRUE(fake.messageBoxes.shown().isEmpty());
}

TEST_F(Mp3CodecEntryTest, ValueTooLongForTheBufferCountsAsMissing)
{
    // A 200-character value is longer than the buffer, so it counts as absent: the user is asked,
    // and the value is replaced by an empty one.
    ASSERT_TRUE(fake.registry.setValue(AudioEncodeKey(), Mp3CodecValueName(), QString(200, u'x')));
    fake.messageBoxes.queueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(EnsureMp3CodecEntry(fake.registry, fake.messageBoxes, message));
    EXPECT_EQ(fake.registry.queryValue(AudioEncodeKey(), Mp3CodecValueName(), 128), QString());
}
