#pragma once

#include "FileIdentity.h"
#include "FolderAccess.h"

#include <QString>

namespace tapemill {

// The hidden file that every file the program writes (outputs, copies,
// settings, session files) is written to before it gets its name, so that a
// crash, a kill or a failure never leaves a truncated file under that name.
// Its name is short and unique (".tapemill-XXXXXX.part" beside the final
// file), it is created exclusively, only the program's user may read it,
// and it is held locked while in use, so that two writers never share one
// and leftovers of a killed run can be told from files in use. It is made,
// named and removed through a descriptor of its folder (see FolderAccess.h).
class PartFile {
public:
    // Creates the file; throws tapemill::Error when it cannot be created.
    explicit PartFile(const QString& finalNativePath);
    ~PartFile(); // discards the file unless committed
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    static bool isPartFileName(const QString& name);

    const QString& path() const { return m_partPath; }
    int handle() const { return m_fd; }
    // A path that opens this very file, however its name fares meanwhile:
    // a writer that opens the part file by name could make it anew after
    // the program's end removed it.
    QString descriptorPath() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }
    // Flushes the written file to disk and gives it the final name, which
    // must still be free: nothing that this writer did not create is ever
    // replaced. The identity of the named file; throws tapemill::Error when
    // this fails.
    FileIdentity commit();
    // The same for a file the program owns (settings, session files): the
    // new contents take the place of the file of that identity in one step,
    // and of no other file.
    FileIdentity commitReplacing(const FileIdentity& replaced);
    void discard() noexcept;

private:
    void flush();
    void followMove();
    FileIdentity finish();

    QString m_finalPath;
    QString m_partPath;
    OwnedFd m_folder;
    QByteArray m_partName;
    QByteArray m_finalName;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace tapemill
