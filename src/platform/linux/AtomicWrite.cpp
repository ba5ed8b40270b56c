#include "AtomicWrite.h"

#include "Error.h"
#include "FileIdentity.h"
#include "FolderAccess.h"
#include "PartFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tapemill {

namespace {

Error failure(const QString& what, const QString& path)
{
    return Error(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The file the new contents take the place of: which file it is, and the
// permissions the new contents keep.
struct Replaced {
    FileIdentity identity;
    mode_t mode;
};

std::optional<Replaced> fileToReplace(const QString& nativePath)
{
    const auto entry = locate(nativePath);
    struct stat existing {};
    if (!entry || ::fstatat(entry->folder.get(), entry->name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const auto identity = identityAt(entry->folder.get(), entry->name);
    if (!identity || (existing.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        throw failure(QStringLiteral("Cannot replace"), nativePath);
    }
    return Replaced{*identity, existing.st_mode & 07777};
}

} // namespace

void writeFileAtomically(const QString& nativePath, const QByteArray& bytes)
{
    const std::optional<Replaced> replaced = fileToReplace(nativePath);
    PartFile part(nativePath);
    if (!writeAll(part.handle(), bytes) || ::fchmod(part.handle(), replaced ? replaced->mode : 0644) != 0)
        throw failure(QStringLiteral("Cannot write"), nativePath);
    // Only the file that was there is replaced; where there was none, a file
    // that appeared meanwhile is left alone.
    if (replaced)
        part.commitReplacing(replaced->identity);
    else
        part.commit();
}

} // namespace tapemill
