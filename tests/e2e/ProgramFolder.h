#pragma once

#include "TempDir.h"
#include "TestAccount.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <functional>

namespace tapemill::test {

// A program folder of the real program on a temporary folder: drive C: is the
// folder c/ (the program's folder is C:\Tapemill), drive D: the folder d/,
// which the drive types file may declare removable to stand for a card.
class ProgramFolder {
public:
    ProgramFolder();

    // The Linux path of a path on C: or D:, given with forward slashes ("c/Rec/a.mpg").
    QString native(const QString& relative) const { return m_dir.file(relative); }
    void declareRemovable(QChar letter);
    // States the drive's free space (dosdevices/freespace), whatever the disk holds.
    void declareFreeSpace(QChar letter, int megabytes);
    // Valid run-always settings watching C:\Rec for .mpg files with the small
    // session, keys replaced by the overrides.
    void writeSettings(const QMap<int, QString>& overrides = {});
    // Sets the quiet period of recordings; after writeSettings.
    void setQuietSeconds(int seconds);
    QByteArray settingsText() const;
    // Changes the text of a session file in the program's folder.
    void editSession(const QString& fileName, const std::function<void(QString&)>& edit) const;
    // The program folder's copy of a shipped file, as shipped.
    void restoreShippedFile(const QString& fileName) const;

    // Runs the program under test (or another build of it) as that account from now on,
    // a member of those groups besides its own: the program's folder becomes
    // the account's and the others may enter the test's folders.
    void runAs(const TestAccount& account, const QString& program = {}, const QList<gid_t>& groups = {});
    // Sets a variable of the program's environment, for the starts after.
    void setEnvironment(const QString& name, const QString& value);
    // Starts the program on the console with the arguments.
    void start(const QStringList& arguments = {});
    // The program's log.
    QString log() const;
    // Waits until the condition holds or the program has ended, reading its
    // output meanwhile; false when the deadline passes first.
    bool waitFor(const std::function<bool()>& condition, int deadlineMs = 90000);
    bool waitForExit(int deadlineMs = 90000);
    // Lets the program run for the time, reading its output meanwhile.
    void runFor(int ms);
    void terminate(); // SIGTERM
    void kill();      // SIGKILL
    QString output() const { return m_output; }
    QString errors() const { return m_errors; }
    QProcess& process() { return m_process; }

private:
    void readOutput();

    TempDir m_dir;
    QStringList m_launcher; // the program, behind what runs it as another user
    QProcess m_process;
    QString m_output;
    QString m_errors;
};

// The program the tests run: the build's, or the one TAPEMILL_PROGRAM names
// (the installed package's launcher, /usr/bin/tapemill).
QString programUnderTest();

// Waits for a condition outside the program; false when the deadline passes first.
bool waitUntil(const std::function<bool()>& condition, int deadlineMs = 90000);

// Gives the file a modification time of long ago, as of a recording that
// was finished long before the program looks at it.
void markWrittenLongAgo(const QString& nativePath);

// A file exists with at least this many bytes.
bool hasBytes(const QString& nativePath, qint64 bytes = 1);

} // namespace tapemill::test
