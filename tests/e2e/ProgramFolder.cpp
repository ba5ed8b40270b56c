#include "ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utime.h>
#include <stdexcept>

namespace tapemill::test {

namespace {

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

} // namespace

ProgramFolder::ProgramFolder()
{
    m_dir.mkdir(QStringLiteral("c/Tapemill/dosdevices"));
    m_dir.mkdir(QStringLiteral("c/Rec"));
    m_dir.mkdir(QStringLiteral("d"));
    const QDir devices(native(QStringLiteral("c/Tapemill/dosdevices")));
    QFile::link(native(QStringLiteral("c")), devices.filePath(QStringLiteral("c:")));
    QFile::link(native(QStringLiteral("d")), devices.filePath(QStringLiteral("d:")));
    for (const char* name : {"PPC2002.WME", "PPC2002SMALL.WME", "Registry.ini"})
        restoreShippedFile(QLatin1String(name));
    m_launcher = {programUnderTest()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAPEMILL_HOME"), native(QStringLiteral("c/Tapemill")));
    m_process.setProcessEnvironment(environment);
}

void ProgramFolder::restoreShippedFile(const QString& fileName) const
{
    const QString copy = native(QStringLiteral("c/Tapemill/")) + fileName;
    QFile::remove(copy);
    copyFile(QStringLiteral(TAPEMILL_PROGRAM_FOLDER "/") + fileName, copy);
}

void ProgramFolder::declareRemovable(QChar letter)
{
    m_dir.write(QStringLiteral("c/Tapemill/dosdevices/drivetypes"),
                QStringLiteral("%1: removable\n").arg(letter.toLower()).toUtf8());
}

void ProgramFolder::declareFreeSpace(QChar letter, int megabytes)
{
    m_dir.write(QStringLiteral("c/Tapemill/dosdevices/freespace"),
                QStringLiteral("%1: %2\n").arg(letter.toLower()).arg(megabytes).toUtf8());
}

void ProgramFolder::writeSettings(const QMap<int, QString>& overrides)
{
    QMap<int, QString> values{{0, QStringLiteral("C:\\Rec")}, {1, QStringLiteral("0")},
                              {3, QStringLiteral("C:\\Tapemill\\PPC2002SMALL.WME")}, {4, QStringLiteral("0")},
                              {6, QStringLiteral("0")}, {7, QStringLiteral("0")}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        values[it.key()] = it.value();
    QByteArray text = "[Do Not Edit]\r\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += QByteArray::number(it.key()) + '=' + it.value().toUtf8() + "\r\n";
    m_dir.write(QStringLiteral("c/Tapemill/Tapemill.ini"), text);
}

void ProgramFolder::editSession(const QString& fileName, const std::function<void(QString&)>& edit) const
{
    const QString relative = QStringLiteral("c/Tapemill/") + fileName;
    const QByteArray bytes = m_dir.read(relative);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    edit(text);
    m_dir.write(relative, QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

void ProgramFolder::setQuietSeconds(int seconds)
{
    m_dir.write(QStringLiteral("c/Tapemill/Tapemill.ini"),
                settingsText() + "[Recordings]\r\nQuietSeconds=" + QByteArray::number(seconds) + "\r\n");
}

void ProgramFolder::setEnvironment(const QString& name, const QString& value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

QByteArray ProgramFolder::settingsText() const
{
    return m_dir.read(QStringLiteral("c/Tapemill/Tapemill.ini"));
}

void ProgramFolder::runAs(const TestAccount& account, const QString& program, const QList<gid_t>& groups)
{
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    account.own(native(QStringLiteral("c/Tapemill")));
    account.own(native(QStringLiteral("c/Rec")));
    QStringList groupIds;
    for (const gid_t group : groups)
        groupIds.append(QString::number(group));
    m_launcher = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(account.uid),
                  QStringLiteral("--regid=%1").arg(account.gid),
                  groups.isEmpty() ? QStringLiteral("--clear-groups")
                                   : QStringLiteral("--groups=") + groupIds.join(u','),
                  program.isEmpty() ? programUnderTest() : program};
}

QString ProgramFolder::log() const
{
    return QString::fromUtf8(m_dir.read(QStringLiteral("c/Tapemill/Tapemill.log")));
}

void ProgramFolder::start(const QStringList& arguments)
{
    m_output.clear();
    m_errors.clear();
    m_process.setProgram(m_launcher.first());
    m_process.setArguments(m_launcher.mid(1) + QStringList{QStringLiteral("--headless")} + arguments);
    m_process.start();
    if (!m_process.waitForStarted())
        throw std::runtime_error("the program did not start");
}

void ProgramFolder::readOutput()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}

bool ProgramFolder::waitFor(const std::function<bool()>& condition, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        readOutput();
        if (condition())
            return true;
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(50);
    }
}

bool ProgramFolder::waitForExit(int deadlineMs)
{
    const bool ended = m_process.waitForFinished(deadlineMs);
    readOutput();
    return ended;
}

void ProgramFolder::runFor(int ms)
{
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 20)));
        readOutput();
    }
}

void ProgramFolder::terminate()
{
    m_process.terminate();
}

void ProgramFolder::kill()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString programUnderTest()
{
    return qEnvironmentVariable("TAPEMILL_PROGRAM", QStringLiteral(TAPEMILL_PROGRAM_FOLDER "/tapemill"));
}

bool waitUntil(const std::function<bool()>& condition, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void markWrittenLongAgo(const QString& nativePath)
{
    const utimbuf old{0, 1000000000};
    ::utime(QFile::encodeName(nativePath).constData(), &old);
}

bool hasBytes(const QString& nativePath, qint64 bytes)
{
    const QFileInfo info(nativePath);
    return info.exists() && info.size() >= bytes;
}

} // namespace tapemill::test
