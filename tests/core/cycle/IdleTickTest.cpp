#include "ControllerFixture.h"

#include <ostream>

namespace tapemill::test {
namespace {

// An idle program asks the file system nothing about single files: once
// every recording of a watched folder has its verdict, a tick makes no call
// for any of them and does not read the folder again, however many there
// are. The count, not the time, is what this checks.
class IdleTickTest : public ControllerFixture {
protected:
    struct Calls {
        quint64 files = 0;       // questions about one file through Files
        quint64 folderReads = 0; // reads of a folder's entries
        quint64 stats = 0;       // the writer detection's looks at one file
        quint64 opens = 0;       // and its opens of one

        bool operator==(const Calls&) const = default;
        friend void PrintTo(const Calls& calls, std::ostream* out)
        {
            *out << calls.files << " file calls, " << calls.folderReads << " folder reads, " << calls.stats
                 << " stats and " << calls.opens << " opens by the writer detection";
        }
    };
    Calls calls() const
    {
        return {fake.files.fileCalls(), fake.files.folderReads(), fake.writers.fileCalls().stats,
                fake.writers.fileCalls().opens};
    }
    void convertedRecordings(int count)
    {
        for (int i = 0; i < count; ++i) {
            recording(QStringLiteral("movie%1.mpg").arg(i));
            recording(QStringLiteral("movie%1.wmv").arg(i), "converted");
        }
    }
};

TEST_F(IdleTickTest, AnIdleTickMakesNoCallForAnyFile)
{
    convertedRecordings(50);
    writeSettings();
    startUp();
    tick(); // the first ticks take every file's verdict
    const Calls quiet = calls();
    ticks(10);
    EXPECT_EQ(calls(), quiet);
    const QString allConverted = QStringLiteral("All mpg files in D:\\Rec are already converted.");
    EXPECT_EQ(view.statusTexts().count(allConverted), 12) << "the same text on every tick";
    EXPECT_EQ(encoderCalls().count(QStringLiteral("Start")), 0);
}

// What comes into the folder is still seen at once: a new recording is
// converted, and only it costs calls.
TEST_F(IdleTickTest, ANewRecordingIsConvertedAndTheFolderIsQuietAgain)
{
    convertedRecordings(50);
    writeSettings();
    startUp();
    tick();
    recording(QStringLiteral("news.mpg"));
    ticksUntilSettled();
    EXPECT_EQ(fake.readFile(QStringLiteral("D:\\Rec\\news.wmv")), "converted");
    tick();
    const Calls quiet = calls();
    tick();
    const Calls next = calls();
    // This run's own conversion is looked at on each tick for a change; the
    // 50 others are not.
    EXPECT_LE(next.files - quiet.files, 1u);
    EXPECT_EQ(next.folderReads, quiet.folderReads);
    EXPECT_EQ(next.stats, quiet.stats);
    EXPECT_EQ(next.opens, quiet.opens);
}

} // namespace
} // namespace tapemill::test
