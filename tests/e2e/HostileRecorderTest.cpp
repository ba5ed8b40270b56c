#include "MediaSamples.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill::test {
namespace {

constexpr int kClipSeconds = 3;
constexpr int kDeadlineMs = 180000;

// Tells of every open, read, write, change of owner or mode, move and
// removal of the files it watches, and of every entry made, moved or
// removed in the folders it watches.
class Tripwire {
public:
    Tripwire() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Tripwire() { ::close(m_fd); }
    Tripwire(const Tripwire&) = delete;
    Tripwire& operator=(const Tripwire&) = delete;

    void watchFile(const QString& path)
    {
        add(path, IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
    }
    void watchFolder(const QString& path) { add(path, IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO); }
    // What happened since the watches began, one line each.
    QStringList events() const
    {
        QStringList seen;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                seen.append(QStringLiteral("%1 %2 mask %3")
                                .arg(m_paths.value(event->wd), QString::fromLocal8Bit(event->len ? event->name : ""))
                                .arg(event->mask, 0, 16));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    void add(const QString& path, uint32_t mask)
    {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask | IN_DONT_FOLLOW);
        if (wd < 0)
            throw std::runtime_error("cannot watch " + path.toStdString());
        m_paths.insert(wd, path);
    }

    int m_fd;
    QHash<int, QString> m_paths;
};

// The program as root, which may open anything, and a recorder account that
// owns the recordings folder C:\Rec\Tv and its parent: between any two
// steps of a conversion it may put a link, a FIFO or another folder in the
// place of a name. Beside the folders of the settings lies a folder only
// root may enter, with a private movie and a secret; nothing there may be
// opened, read, written or deleted, no output of a private recording may be
// readable by others, nothing may hang and no recording may be lost.
class HostileRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = TestAccount::make(QStringLiteral("tapemill-rec"));
        if (!recorder)
            GTEST_SKIP() << "needs root to make a recorder account";
        setUpScene();
    }
    void TearDown() override
    {
        if (program)
            checkScene();
    }

    // A program folder of its own, the folders, the private files and the
    // watches on them.
    void setUpScene()
    {
        tripwire = std::make_unique<Tripwire>();
        program = std::make_unique<ProgramFolder>();
        ::chmod(QFile::encodeName(program->native(QStringLiteral("."))).constData(), 0755);
        ::chmod(QFile::encodeName(program->native(QStringLiteral("c"))).constData(), 0755);
        QDir().mkpath(rec(QString()));
        recorder->own(program->native(QStringLiteral("c/Rec")));
        QDir().mkpath(program->native(QStringLiteral("c/Copies")));
        QDir().mkpath(privateFile(QString()));
        ::chmod(QFile::encodeName(privateFile(QString())).constData(), 0700);
        makeMpeg2Clip(privateFile(QStringLiteral("victim.mpg")), ClipContent::VideoAndAudio, kClipSeconds);
        QFile secretFile(privateFile(QStringLiteral("secret")));
        ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly) && secretFile.write("root's secret") > 0);
        secretFile.close();
        for (const char* name : {"victim.mpg", "secret"})
            ::chmod(QFile::encodeName(privateFile(QLatin1String(name))).constData(), 0600);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo()).constData(), 0666), 0);

        program->declareRemovable(u'D');
        program->writeSettings({{0, QStringLiteral("C:\\Rec\\Tv")},
                                {4, QStringLiteral("1")},
                                {5, QStringLiteral("D")},
                                {12, QStringLiteral("1")},
                                {13, QStringLiteral("C:\\Copies")},
                                {11, QStringLiteral("1")}});
        for (const QString& file :
             {privateFile(QStringLiteral("victim.mpg")), privateFile(QStringLiteral("secret")), fifo()})
            tripwire->watchFile(file);
        tripwire->watchFolder(privateFile(QString()));
    }
    // Nothing outside the folders was reached, and nothing of it was copied.
    void checkScene()
    {
        if (program->process().state() != QProcess::NotRunning)
            program->kill();
        EXPECT_EQ(tripwire->events(), QStringList()) << "files outside the folders were reached";
        EXPECT_EQ(QFile(privateFile(QStringLiteral("secret"))).size(), 13);
        EXPECT_TRUE(QFile::exists(privateFile(QStringLiteral("victim.mpg"))));
        EXPECT_FALSE(QFile::exists(privateFile(QStringLiteral("victim.wmv"))));
        for (const QString& copy : {card(QString()), copies(QString())}) {
            for (const QFileInfo& file : QDir(copy).entryInfoList(QDir::Files | QDir::Hidden)) {
                QFile opened(file.filePath());
                EXPECT_TRUE(opened.open(QIODevice::ReadOnly) && !opened.readAll().contains("root's secret"))
                    << file.filePath().toStdString();
            }
        }
    }

    QString rec(const QString& name) const { return program->native(QStringLiteral("c/Rec/Tv/") + name); }
    QString card(const QString& name) const { return program->native(QStringLiteral("d/") + name); }
    QString copies(const QString& name) const { return program->native(QStringLiteral("c/Copies/") + name); }
    QString privateFile(const QString& name) const { return program->native(QStringLiteral("c/Private/") + name); }
    QString fifo() const { return program->native(QStringLiteral("c/fifo")); }

    // A finished recording of the recorder's, of that mode.
    void record(const QString& name, mode_t mode = 0644) const
    {
        makeMpeg2Clip(rec(name), ClipContent::VideoAndAudio, kClipSeconds);
        markWrittenLongAgo(rec(name));
        recorder->own(rec(name));
        ::chmod(QFile::encodeName(rec(name)).constData(), mode);
    }
    // Runs a shell command as the recorder, with the arguments as $1, $2...
    void asRecorder(const QString& command, const QStringList& arguments = {}) const
    {
        const int status = QProcess::execute(QStringLiteral("setpriv"),
                                             QStringList{QStringLiteral("--reuid=%1").arg(recorder->uid),
                                                         QStringLiteral("--regid=%1").arg(recorder->gid),
                                                         QStringLiteral("--clear-groups"), QStringLiteral("sh"),
                                                         QStringLiteral("-ec"), command, QStringLiteral("recorder")}
                                                 + arguments);
        ASSERT_EQ(status, 0) << command.toStdString();
    }
    // The program goes on: a recording made now is converted.
    void expectStillConverting()
    {
        record(QStringLiteral("later.mpg"));
        EXPECT_TRUE(program->waitFor([&] { return hasBytes(rec(QStringLiteral("later.wmv"))); }, kDeadlineMs))
            << "the program hangs\n"
            << program->output().toStdString() << program->log().toStdString();
    }
    std::string diagnostics() const { return (program->output() + program->log()).toStdString(); }

    std::optional<TestAccount> recorder;
    std::unique_ptr<Tripwire> tripwire;
    std::unique_ptr<ProgramFolder> program;
};

// The output is taken away once the program has noted it, while it waits
// to copy it, and a link or a FIFO put in its place: nothing else is
// copied, nothing waits for a writer of the FIFO, and with no copy made the
// recording is kept.
TEST_F(HostileRecorderTest, TheOutputSwappedBeforeTheCopiesIsNotCopied)
{
    const struct {
        const char* what;
        const char* swap;
    } cases[] = {
        {"a link to root's secret", "mv news.wmv kept.wmv; ln -s \"$1\" news.wmv"},
        {"a link to a FIFO elsewhere", "mv news.wmv kept.wmv; ln -s \"$2\" news.wmv"},
        {"a FIFO", "mv news.wmv kept.wmv; mkfifo news.wmv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.what != cases[0].what) {
            checkScene();
            setUpScene();
        }
        record(QStringLiteral("news.mpg"));
        program->start();
        ASSERT_TRUE(
            program->waitFor([&] { return program->log().contains(QStringLiteral("Converted C:")); }, kDeadlineMs))
            << diagnostics();
        asRecorder(QStringLiteral("cd \"$3\"; ") + QLatin1String(c.swap),
                   {privateFile(QStringLiteral("secret")), fifo(), rec(QString())});
        ASSERT_TRUE(
            program->waitFor([&] { return program->log().contains(QStringLiteral("Kept the source")); }, kDeadlineMs))
            << diagnostics();
        EXPECT_TRUE(program->log().contains(QStringLiteral("is no longer the output this program made")))
            << diagnostics();
        EXPECT_FALSE(QFile::exists(card(QStringLiteral("news.wmv"))));
        EXPECT_FALSE(QFile::exists(copies(QStringLiteral("news.wmv"))));
        EXPECT_TRUE(QFile::exists(rec(QStringLiteral("news.mpg")))) << "the recording is kept";
        expectStillConverting();
    }
}

// The source is taken away after its conversion and a link put in its
// place: the link is neither followed nor deleted, and the recording the
// recorder moved aside stays.
TEST_F(HostileRecorderTest, TheSourceSwappedAfterItsConversionIsNotFollowed)
{
    const struct {
        const char* what;
        int target;
    } cases[] = {
        {"a link to a FIFO", 2},
        {"a link to root's private movie", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target != cases[0].target) {
            checkScene();
            setUpScene();
        }
        record(QStringLiteral("news.mpg"));
        program->start();
        ASSERT_TRUE(program->waitFor([&] { return hasBytes(rec(QStringLiteral("news.wmv"))); }, kDeadlineMs))
            << diagnostics();
        asRecorder(QStringLiteral("cd \"$1\"; mv news.mpg kept.mpg; ln -s \"$%1\" news.mpg").arg(c.target),
                   {rec(QString()), fifo(), privateFile(QStringLiteral("victim.mpg"))});
        ASSERT_TRUE(
            program->waitFor([&] { return program->log().contains(QStringLiteral("Kept the source")); }, kDeadlineMs))
            << diagnostics();
        EXPECT_TRUE(hasBytes(card(QStringLiteral("news.wmv")))) << "the output was the program's own";
        EXPECT_TRUE(QFileInfo(rec(QStringLiteral("news.mpg"))).isSymLink()) << "the link is left as it is";
        EXPECT_TRUE(hasBytes(rec(QStringLiteral("kept.mpg")))) << "the recording is kept";
        expectStillConverting();
    }
}

// The recordings folder is put aside and a link to root's private folder
// put in its place while a recording is converted: the conversion goes on
// in the folder it began in, and no later tick takes up the link.
TEST_F(HostileRecorderTest, TheFolderSwappedForALinkLeadsNowhere)
{
    record(QStringLiteral("news.mpg"));
    program->start();
    ASSERT_TRUE(program->waitFor([&] { return program->output().contains(QStringLiteral("Converting")); }, kDeadlineMs))
        << diagnostics();
    asRecorder(QStringLiteral("cd \"$1\"; mv Tv Old; ln -s \"$2\" Tv"),
               {program->native(QStringLiteral("c/Rec")), privateFile(QString())});
    ASSERT_TRUE(program->waitFor([&] { return hasBytes(card(QStringLiteral("news.wmv"))); }, kDeadlineMs))
        << diagnostics();
    ASSERT_TRUE(
        program->waitFor([&] { return program->log().contains(QStringLiteral("Deleted the source")); }, kDeadlineMs))
        << diagnostics();
    EXPECT_TRUE(hasBytes(program->native(QStringLiteral("c/Rec/Old/news.wmv"))));
    EXPECT_FALSE(QFile::exists(program->native(QStringLiteral("c/Rec/Old/news.mpg"))))
        << "the recording converted and copied is the one deleted";
    program->runFor(8000); // ticks with the link in place of the folder
    EXPECT_EQ(program->process().state(), QProcess::Running);

    asRecorder(QStringLiteral("cd \"$1\"; rm Tv; mv Old Tv"), {program->native(QStringLiteral("c/Rec"))});
    expectStillConverting();
}

// A link to root's private movie is no recording, and a private recording
// gives a private output and private copies, of the program's user.
TEST_F(HostileRecorderTest, PrivateRecordingsStayPrivateAndLinksAreNoRecordings)
{
    asRecorder(QStringLiteral("ln -s \"$1\" \"$2\""),
               {privateFile(QStringLiteral("victim.mpg")), rec(QStringLiteral("stolen.mpg"))});
    record(QStringLiteral("own.mpg"), 0600);
    program->start();
    ASSERT_TRUE(program->waitFor([&] { return !QFile::exists(rec(QStringLiteral("own.mpg"))); }, kDeadlineMs))
        << diagnostics();
    for (const QString& made :
         {rec(QStringLiteral("own.wmv")), card(QStringLiteral("own.wmv")), copies(QStringLiteral("own.wmv"))}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0) << made.toStdString();
        EXPECT_EQ(st.st_mode & 0077, 0u) << made.toStdString();
        EXPECT_EQ(st.st_uid, ::geteuid()) << made.toStdString();
    }
    EXPECT_FALSE(QFile::exists(rec(QStringLiteral("stolen.wmv"))));
    EXPECT_TRUE(QFileInfo(rec(QStringLiteral("stolen.mpg"))).isSymLink());
}

// The recorder holds an flock on the folder for as long as it likes: the
// program converts all the same, and does not blame another Tapemill.
TEST_F(HostileRecorderTest, AnotherAccountsLockOnTheFolderStopsNothing)
{
    QProcess locker;
    locker.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=%1").arg(recorder->uid), QStringLiteral("--regid=%1").arg(recorder->gid),
                  QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("exec 9<\"$1\"; flock -x 9; touch \"$2\"; exec sleep 600"), QStringLiteral("locker"),
                  rec(QString()), program->native(QStringLiteral("c/Rec/locked"))});
    ASSERT_TRUE(locker.waitForStarted());
    const auto unlock = qScopeGuard([&] {
        locker.kill();
        locker.waitForFinished();
    });
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(program->native(QStringLiteral("c/Rec/locked"))); }));
    record(QStringLiteral("news.mpg"));
    program->start();
    EXPECT_TRUE(program->waitFor([&] { return !QFile::exists(rec(QStringLiteral("news.mpg"))); }, kDeadlineMs))
        << diagnostics();
    EXPECT_FALSE(program->output().contains(QStringLiteral("Another Tapemill"))) << diagnostics();
}

} // namespace
} // namespace tapemill::test
