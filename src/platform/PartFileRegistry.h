#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

namespace tapemill {

// Where the file open on the descriptor is now (its folder may have been
// moved); empty when it has no name any more or cannot be told.
QByteArray currentPathOf(int fd);

// The part files this process has made and not yet named or dropped, so
// that the program's end removes every one of them, and only them: each is
// known by its identity and removed through its folder's descriptor, and a
// name that holds another file by then is left alone. Once the program
// ends, no new part file is taken on.
class PartFileRegistry {
public:
    // The one of this process, which the part files use.
    static PartFileRegistry& process();

    // Notes a part file just made, with the descriptors it and its folder
    // are open on while noted; false once the program is ending, when the
    // caller must drop the file itself.
    bool add(const QByteArray& path, const FileIdentity& identity, int fd, int folder);
    // The part file's folder was moved: it is known by its new path.
    void moved(const QByteArray& from, const QByteArray& to);
    // Runs the step that gives the part file its final name (true when it
    // did) while the end cannot remove it, and forgets the file once named.
    // False with errno ECANCELED once the program is ending.
    bool name(const QByteArray& path, const std::function<bool()>& rename);
    // Removes the part file while its name still holds it, and forgets it.
    void drop(const QByteArray& path);
    // Removes every part file still noted and takes no new ones.
    void removeAllAndClose();

    // Notes the part files also in a list file (the program's folder), so
    // that the next start can remove what a run that was killed left: every
    // part file made is noted there by identity, and struck off once named
    // or dropped.
    void keepListIn(const QByteArray& listPath);
    // Removes the part files the list holds from earlier runs, and begins
    // the list anew. The list is trusted only so far: a file is removed
    // only while it lies in one of the folders given, has a part file's
    // name, belongs to this process's user, is still the file of that
    // identity (the file system's, so that a disk that came back under
    // another device number is still known) and no writer holds it.
    void removeLeftovers(const QStringList& nativeFolders);

private:
    struct Entry {
        QByteArray path;
        FileIdentity identity;
        int fd;
        int folder;
    };
    std::vector<Entry>::iterator find(const QByteArray& path);
    static void removeIfSame(const Entry& entry);
    void noteInList(char mark, const Entry& entry) const;
    std::vector<Entry> readList() const;

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_closed = false;
    QByteArray m_listPath;
};

} // namespace tapemill
