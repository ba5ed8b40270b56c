#include "ConsoleWriter.h"
#include "ConsoleStreamBuf.h"

#include <QRegularExpression>
#include <QStringList>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

using namespace tapemill;

namespace {

// A pipe with the smallest buffer the kernel allows, read only when the test says so.
class Pipe {
public:
    Pipe()
    {
        survivePipesWithoutReader();
        EXPECT_EQ(::pipe2(m_fds, O_CLOEXEC), 0);
        ::fcntl(m_fds[1], F_SETPIPE_SZ, 4096);
        ::fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe()
    {
        closeReader();
        ::close(m_fds[1]);
    }
    int writer() const { return m_fds[1]; }
    // Reads up to `limit` bytes of what is there.
    QByteArray read(qsizetype limit = 1 << 30)
    {
        QByteArray got;
        char buffer[512];
        while (got.size() < limit) {
            const ssize_t n = ::read(m_fds[0], buffer, size_t(std::min<qsizetype>(sizeof buffer, limit - got.size())));
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
    }
    void closeReader()
    {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
};

QByteArray numberedLine(int number)
{
    return "line " + QByteArray::number(number) + ' ' + QByteArray(60, '.') + '\n';
}

} // namespace

// Written in rounds while the reader takes a little now and then: no write
// waits, the backlog stays bounded, and what arrives is every line once, in
// order, with notes that count exactly the lines left out.
TEST(ConsoleWriter, AReaderThatLagsLosesOldLinesAndIsToldHowMany)
{
    Pipe pipe;
    constexpr qsizetype kBacklog = 20;
    ConsoleWriter writer(pipe.writer(), kBacklog);
    QByteArray received;
    int written = 0;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 40; ++i) {
            writer.write(numberedLine(written++));
            ASSERT_LE(writer.backlog(), kBacklog);
        }
        received += pipe.read(round % 3 == 0 ? 700 : 0);
    }
    while (writer.backlog() > 0) {
        received += pipe.read();
        writer.drain();
    }
    received += pipe.read();

    static const QRegularExpression noteForm(QStringLiteral("^tapemill: (\\d+) lines were left out here"));
    int expected = 0;
    int noted = 0;
    int notes = 0;
    for (const QString& line : QString::fromUtf8(received).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch note = noteForm.match(line);
        if (note.hasMatch()) {
            const int count = note.captured(1).toInt();
            noted += count;
            expected += count;
            ++notes;
            continue;
        }
        ASSERT_EQ(line.toUtf8() + '\n', numberedLine(expected)) << "each line whole, in order, after its gap's note";
        ++expected;
    }
    EXPECT_EQ(expected, written) << "every line arrived or was counted";
    EXPECT_GT(noted, 0);
    EXPECT_LT(notes, 30) << "one note for each gap, not one per line";
}

TEST(ConsoleWriter, AStreamWhoseReaderClosedIsGoneAndSaidSoOnce)
{
    Pipe pipe;
    ConsoleWriter writer(pipe.writer());
    int reported = 0;
    writer.setOnGone([&] { ++reported; });
    writer.write("before\n");
    EXPECT_EQ(pipe.read(), "before\n");
    pipe.closeReader();
    writer.write("after\n");
    writer.write("and more\n");
    writer.drain();
    EXPECT_TRUE(writer.gone());
    EXPECT_EQ(writer.backlog(), 0);
    EXPECT_EQ(reported, 1);
}

// The owner drains only while told that text waits, so an idle program
// needs no timer for its console.
TEST(ConsoleWriter, AStreamThatFillsUpWhileAReaderHoldsItIsNotGoneAndSaysThatTextWaits)
{
    Pipe pipe;
    ConsoleWriter writer(pipe.writer(), 5);
    int waits = 0;
    writer.setOnBacklog([&] { ++waits; });
    writer.write("taken at once\n");
    EXPECT_EQ(waits, 0);
    for (int i = 0; i < 200; ++i)
        writer.write(numberedLine(i));
    EXPECT_FALSE(writer.gone());
    EXPECT_EQ(writer.backlog(), 5);
    EXPECT_GT(waits, 0);
}

TEST(ConsoleStreamBuf, HandsOverWholeLinesAndTheRestOnAFlush)
{
    Pipe pipe;
    ConsoleWriter writer(pipe.writer());
    ConsoleStreamBuf buffer(writer);
    std::ostream out(&buffer);
    out << "first " << 1 << '\n' << "\r\033[K50 %";
    EXPECT_EQ(pipe.read(), "first 1\n");
    out << std::flush;
    EXPECT_EQ(pipe.read(), "\r\033[K50 %");
}
