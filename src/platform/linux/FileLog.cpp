#include "FileLog.h"

#include "ConsoleWriter.h"
#include "FileSystemName.h"
#include "PrintableLine.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

FileLog::FileLog(const QString& programFolderNative, ConsoleWriter* echo)
    : m_path(programFolderNative + u'/' + fileName()), m_echo(echo)
{
}

void FileLog::write(const QString& line)
{
    const QByteArray text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")).toUtf8()
        + printableLine(line).toUtf8() + '\n';
    appendToFile(text);
    // After the file, which gets every line; the console may leave some out.
    if (m_echo)
        m_echo->write(text);
}

void FileLog::appendToFile(const QByteArray& text)
{
    const std::lock_guard lock(m_mutex); // one rotation at a time
    rotateIfFull();
    // Opened for each line: a log that was moved or removed meanwhile is begun anew.
    const int fd = ::open(toFileSystem(m_path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // a log that cannot be written must not stop the work
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const char* data = text.constData();
        qsizetype left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, size_t(left));
            if (written <= 0 && errno != EINTR)
                break;
            if (written > 0) {
                data += written;
                left -= written;
            }
        }
    }
    ::close(fd);
}

void FileLog::rotateIfFull()
{
    struct stat st {};
    const QByteArray path = toFileSystem(m_path);
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kMaxBytes)
        return;
    ::rename(path.constData(), (path + ".1").constData());
}

} // namespace tapemill
