#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tapemill::test {

// A temporary folder with small helpers for writing and reading files in it.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString mkdir(const QString& relative) const;
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace tapemill::test
