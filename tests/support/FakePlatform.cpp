/*
 * Builds every fake service on one temporary folder, with drive C: a fixed disk holding the
 * program folder and its registry file. The members' declaration order matters, as drives needs
 * dir, files needs drives, and registry needs files. platform gathers the members into one
 * Platform for the program under test. Test files are named by Windows paths and reached through
 * the drive map.
 */
#include "FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tapemill::test {

FakePlatform::FakePlatform()
    : drives(dir.mkdir(QStringLiteral("home"))),
      registry(files, QStringLiteral("C:\\Tapemill\\") + FileRegistry::fileName())
{
    // C: must exist before the Tapemill folder and registry file can be made under it.
    drives.addDrive(u'C', DriveType::Fixed);
    QDir(native(QStringLiteral("C:\\"))).mkpath(QStringLiteral("Tapemill"));
    // As the encoder's installation leaves it: the key exists, no value yet.
    writeFile(QStringLiteral("C:\\Tapemill\\") + FileRegistry::fileName(),
              "[" + registryKeyOfEncoder().toUtf8() + "]\r\n");
}

QString FakePlatform::registryKeyOfEncoder()
{
    return QStringLiteral("Windows Media\\WMSDK\\AudioEncode");
}

Platform FakePlatform::platform()
{
    return Platform{.clock = clock,
                    .events = events,
                    .drives = drives,
                    .files = files,
                    .messageBoxes = messageBoxes,
                    .registry = registry,
                    .encoders = encoders,
                    .power = power,
                    .desktop = desktop,
                    .windows = windows,
                    .instanceLock = instanceLock,
                    .writers = writers,
                    .log = log,
                    .programFolder = programFolder,
                    .notifications = notifications};
}

QString FakePlatform::native(const QString& windowsPath) const
{
    // A path on no fake drive gives an empty string, so writeFile then fails and readFile returns
    // empty.
    return drives.toNative(windowsPath).value_or(QString());
}

void FakePlatform::writeFile(const QString& windowsPath, const QByteArray& bytes) const
{
    const QString path = native(windowsPath);
    // Missing parent folders are made first so a test can write to deep paths.
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    // Throwing stops the test at a broken set-up instead of letting it run on a missing file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write a test file");
    out.write(bytes);
}

QByteArray FakePlatform::readFile(const QString& windowsPath) const
{
    QFile in(native(windowsPath));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool FakePlatform::fileExists(const QString& windowsPath) const
{
    return QFileInfo::exists(native(windowsPath));
}

} // namespace tapemill::test
