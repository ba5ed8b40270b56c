/*
 * Wraps a QTemporaryDir whose folder is removed with the object. Paths are given relative to it.
 * Writes create any missing folders first.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tapemill::test {

TempDir::TempDir()
{
    // A test cannot go on without the folder, so construction fails loudly.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::mkdir(const QString& relative) const
{
    QDir(path()).mkpath(relative);
    return file(relative);
}

void TempDir::write(const QString& relative, const QByteArray& bytes) const
{
    // Parent folders are created first, so "a/b/c.txt" can be written into an empty folder.
    QDir().mkpath(QFileInfo(file(relative)).path());
    QFile out(file(relative));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray TempDir::read(const QString& relative) const
{
    QFile in(file(relative));
    // A missing file reads as empty, the same as an empty file.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

bool TempDir::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

} // namespace tapemill::test
