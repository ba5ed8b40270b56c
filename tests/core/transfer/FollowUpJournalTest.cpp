#include "FakePlatform.h"
#include "FileSystemName.h"
#include "transfer/FollowUpJournal.h"

#include <gtest/gtest.h>

namespace tapemill::test {
namespace {

class FollowUpJournalTest : public ::testing::Test {
protected:
    FollowUpJournal::Entry entryFor(const QString& name) const
    {
        const Conversion conversion{WinPath(QStringLiteral("C:\\Rec\\") + name + QStringLiteral(".mpg")),
                                    WinPath(QStringLiteral("C:\\Rec\\") + name + QStringLiteral(".wmv")),
                                    QStringLiteral("/rec/") + name + QStringLiteral(".mpg"),
                                    QStringLiteral("/rec/") + name + QStringLiteral(".wmv"),
                                    {1, 2, 3, 4}, false};
        return {conversion, {1, 5, 6, 7}, {{QStringLiteral("/card/") + name + QStringLiteral(".wmv"), {8, 9, 6, 10}}}};
    }

    FakePlatform fake;
    FollowUpJournal journal{fake.files, fake.programFolder};
};

TEST_F(FollowUpJournalTest, EntriesComeBackAsStoredWhateverTheNamesHold)
{
    // A tab and a line break of a file name are read as escapes: they cannot
    // split the journal's fields or lines.
    const QString awkward = QStringLiteral("News: a") + QChar(char16_t(kEscapeBase + '\t')) + QStringLiteral("b")
        + QChar(char16_t(kEscapeBase + '\n')) + QStringLiteral("%1");
    ASSERT_TRUE(journal.store(entryFor(awkward)));
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("second"))));
    const QList<FollowUpJournal::Entry> entries = journal.entries();
    ASSERT_EQ(entries.size(), 2);
    const FollowUpJournal::Entry expected = entryFor(awkward);
    EXPECT_EQ(entries[0].conversion.source.text(), expected.conversion.source.text());
    EXPECT_EQ(entries[0].conversion.nativeOutput, expected.conversion.nativeOutput);
    EXPECT_EQ(entries[0].conversion.identity, expected.conversion.identity);
    EXPECT_EQ(entries[0].output, expected.output);
    ASSERT_EQ(entries[0].copies.size(), 1);
    EXPECT_EQ(entries[0].copies[0].nativePath, expected.copies[0].nativePath);
    EXPECT_EQ(entries[0].copies[0].identity, expected.copies[0].identity);

    ASSERT_TRUE(journal.remove(expected.conversion));
    ASSERT_TRUE(journal.remove(entryFor(QStringLiteral("second")).conversion));
    EXPECT_FALSE(fake.fileExists(QStringLiteral("C:\\Tapemill\\Tapemill.pending"))) << "an empty journal is no file";
}

TEST_F(FollowUpJournalTest, LinesThatCannotBeReadArePassedOver)
{
    ASSERT_TRUE(journal.store(entryFor(QStringLiteral("kept"))));
    const QByteArray stored = fake.readFile(QStringLiteral("C:\\Tapemill\\Tapemill.pending"));
    fake.writeFile(QStringLiteral("C:\\Tapemill\\Tapemill.pending"),
                   "garbage\n\t\t\t\t\t\n" + stored + "a\tb\tc\td\t1 2 x 4\t1 2 3 4\n");
    ASSERT_EQ(journal.entries().size(), 1);
    EXPECT_EQ(journal.entries()[0].conversion.nativeSource, QStringLiteral("/rec/kept.mpg"));
}

} // namespace
} // namespace tapemill::test
