/*
 * Tests the journal that keeps pending follow-up entries: a conversion, the identity of its output
 * and the copies made of it. The journal lives in a file in the program folder and is reached
 * through the fake platform's files. Each test stores entries, then reads them back with
 * entries(settings), which drops whatever lies outside the folders the settings name. Some tests
 * rewrite the journal's bytes directly to check malformed lines and lines without volumes.
 */
#include "FakePlatform.h"
#include "FileSystemName.h"
#include "transfer/FollowUpJournal.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

class FollowUpJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // D: is a fixed drive and E: a removable one, so the settings below have a target and
        // local folder on D: and a card on E:.
        fake.drives.addDrive(u'D', DriveType::Fixed);
        fake.drives.addDrive(u'E', DriveType::Removable);
        // D:\Elsewhere is a real folder that no setting names, so the filtering tests can point
        // paths into it.
        for (const char* folder : {"D:\\Rec", "D:\\Copies", "D:\\Elsewhere"})
            QDir().mkpath(fake.native(QString::fromLatin1(folder)));
        settings.sTargetFolder = WinPath(QStringLiteral("D:\\Rec"));
        settings.cCardDrive = u'E';
        settings.sLocalFolder = WinPath(QStringLiteral("D:\\Copies"));
    }

    // Builds an entry whose source and output are name.mpg and name.wmv in folder, with one copy
    // on the card E: and one in D:\Copies. The last of each identity's five numbers is the volume
    // (entries[0].conversion.identity.volume is checked as 11), so the card copy alone has volume
    // 12.
    FollowUpJournal::Entry entryFor(const QString& name, const QString& folder = QStringLiteral("D:\\Rec")) const
    {
        const QString source = folder + u'\\' + name + QStringLiteral(".mpg");
        const QString output = folder + u'\\' + name + QStringLiteral(".wmv");
        const Conversion conversion{WinPath(source),
                                    WinPath(output),
                                    fake.native(source),
                                    fake.native(output),
                                    FileIdentity{1, 2, 3, 4, 11},
                                    false};
        return {conversion,
                {1, 5, 6, 7, 11},
                {{fake.native(QStringLiteral("E:\\") + name + QStringLiteral(".wmv")), {8, 9, 6, 10, 12}},
                 {fake.native(QStringLiteral("D:\\Copies\\") + name + QStringLiteral(".wmv")), {1, 13, 6, 10, 11}}}};
    }
    // Where the journal is expected in the fake's Windows form; tests read and rewrite it through
    // fake to reach the stored text.
    QString journalPath() const { return QStringLiteral("C:\\Tapemill\\Tapemill.pending"); }

    FakePlatform fake;
    Settings settings;
    // Declared after fake, so fake is built first and its files and programFolder exist when the
    // journal takes them.
    FollowUpJournal journal{fake.files, fake.programFolder};
};

TEST_F(FollowUpJournalTest, EntriesComeBackAsStoredWhateverTheNamesHold)
{
    // A tab and a line break of a file name are read as escapes: they cannot
    // split the journal's fields or lines.
    const QString awkward = QStringLiteral("News: a") + QChar(char16_t(kEscapeBase + '\t')) + QStringLiteral("b")
        + QChar(char16_t(kEscapeBase + '\n')) + QStringLiteral("%1");
    // The name holds characters at kEscapeBase plus a tab and plus a line break, and a literal %1;
    // stored first, it must come back as entries[0], so entries keep the order of store.
    ASSERT_TRUE(journal.store(entryFor(awkward)));
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("second"))));
    const QList<FollowUpJournal::Entry> entries = journal.entries(settings);
    ASSERT_EQ(entries.size(), 2);
    const FollowUpJournal::Entry expected = entryFor(awkward);
    EXPECT_EQ(entries[0].conversion.source.text(), expected.conversion.source.text());
    EXPECT_EQ(entries[0].conversion.nativeOutput, expected.conversion.nativeOutput);
    EXPECT_EQ(entries[0].conversion.identity.volume, 11u);
    EXPECT_EQ(entries[0].conversion.identity, expected.conversion.identity);
    EXPECT_EQ(entries[0].output, expected.output);
    ASSERT_EQ(entries[0].copies.size(), 2);
    EXPECT_EQ(entries[0].copies[0].nativePath, expected.copies[0].nativePath);
    EXPECT_EQ(entries[0].copies[0].identity, expected.copies[0].identity);

    // Removing both entries by their conversions must delete the file itself, not leave it empty.
    ASSERT_TRUE(journal.remove(expected.conversion));
    ASSERT_TRUE(journal.remove(entryFor(QStringLiteral("second")).conversion));
    EXPECT_FALSE(fake.fileExists(journalPath())) << "an empty journal is no file";
}

TEST_F(FollowUpJournalTest, LinesThatCannotBeReadArePassedOver)
{
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("kept"))));
    const QByteArray stored = fake.readFile(journalPath());
    // Around the one valid line sit a line with no fields, a line of empty fields and a line with
    // an unreadable identity ("1 2 x 4"); only the valid entry is returned.
    fake.writeFile(journalPath(), "garbage\n\t\t\t\t\t\n" + stored + "a\tb\tc\td\t1 2 x 4\t1 2 3 4\n");
    ASSERT_EQ(journal.entries(settings).size(), 1);
    EXPECT_EQ(journal.entries(settings)[0].conversion.nativeSource, fake.native(QStringLiteral("D:\\Rec\\kept.mpg")));
}

// A journal of an earlier version has no volumes: its files are known by
// the device, as they were.
TEST_F(FollowUpJournalTest, AnEarlierVersionsJournalIsReadAsItWasMeant)
{
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("old"))));
    QByteArray text = fake.readFile(journalPath());
    // Dropping " 11" and " 12" strips the volume from every identity, leaving four numbers each,
    // as a journal without volumes was written.
    text.replace(" 11", "").replace(" 12", "");
    fake.writeFile(journalPath(), text);
    const QList<FollowUpJournal::Entry> entries = journal.entries(settings);
    ASSERT_EQ(entries.size(), 1);
    // The missing volume reads as 0.
    EXPECT_EQ(entries[0].output, (FileIdentity{1, 5, 6, 7, 0}));
    // With no volume to compare, the differing first number alone tells the two identities apart.
    EXPECT_NE(entries[0].output, (FileIdentity{99, 5, 6, 7, 11})) << "another device, and no volume to say otherwise";
}

// Whoever may write the journal, it makes the program act on nothing but
// the files of the folders of its settings.
TEST_F(FollowUpJournalTest, OnlyFilesInTheFoldersOfTheSettingsCount)
{
    FollowUpJournal::Entry sourceElsewhere = entryFor(QStringLiteral("a"));
    sourceElsewhere.conversion.nativeSource = fake.native(QStringLiteral("D:\\Elsewhere\\a.mpg"));
    FollowUpJournal::Entry outputElsewhere = entryFor(QStringLiteral("b"));
    // The text still starts with D:\Rec's native path, yet the entry is dropped below, so the path
    // is judged after ".." leads it into D:\Elsewhere.
    outputElsewhere.conversion.nativeOutput =
        fake.native(QStringLiteral("D:\\Rec")) + QStringLiteral("/../Elsewhere/b.wmv");
    FollowUpJournal::Entry copyElsewhere = entryFor(QStringLiteral("c"));
    copyElsewhere.copies[1].nativePath = fake.native(QStringLiteral("D:\\Elsewhere\\c.wmv"));
    // Source, output and one copy each stray outside the settings' folders; a fourth entry lies
    // wholly in D:\Elsewhere.
    for (const FollowUpJournal::Entry& entry : {sourceElsewhere, outputElsewhere, copyElsewhere})
        ASSERT_TRUE(journal.store(entry));
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("d"), QStringLiteral("D:\\Elsewhere"))));

    const QList<FollowUpJournal::Entry> entries = journal.entries(settings);
    // Only c survives: a stray source or output drops the whole entry, while a stray copy drops
    // just that copy.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].conversion.source.text(), QStringLiteral("D:\\Rec\\c.mpg"));
    ASSERT_EQ(entries[0].copies.size(), 1) << "the copy elsewhere is not the program's";
    EXPECT_EQ(entries[0].copies[0].nativePath, fake.native(QStringLiteral("E:\\c.wmv")));

    // With D:\Elsewhere as target, c's source in D:\Rec no longer counts and d's entry does, since
    // its copies are on E: and in D:\Copies: still one entry.
    settings.sTargetFolder = WinPath(QStringLiteral("D:\\Elsewhere"));
    EXPECT_EQ(journal.entries(settings).size(), 1) << "the entries of the folder the settings name now";
}

} // namespace
} // namespace tapemill::test
