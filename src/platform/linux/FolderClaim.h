#pragma once

#include "FolderAccess.h"

#include <QString>

namespace tapemill {

// The recordings folder of one program, so that two programs of two program
// folders of one user never convert the same recordings: an flock on a file
// named by the folder's identity, in a folder only this user can write
// (privateClaimsFolder). No other account can take a claim there, however
// it locks the recordings folder itself. The claim goes to a new folder when
// the settings name another or the folder was replaced, and the kernel drops
// it when the process ends.
//
// Each claim also looks at the folder anew and holds it open (HeldFolder):
// the files of the tick that asked are reached through that descriptor.
class FolderClaim {
public:
    FolderClaim() = default;
    // Claims kept in another folder (tests).
    explicit FolderClaim(QString claimsFolder) : m_claimsFolder(std::move(claimsFolder)) {}

    // False while another process of this user holds the folder; a folder
    // that cannot be opened (gone) is nobody's, and true.
    bool claim(const QString& nativeFolder);

    // This user's own folder for claims: /run/tapemill for root,
    // /run/user/<uid>/tapemill for others, else /tmp/tapemill-<uid>; made
    // where missing and used only while this user owns it and nobody else
    // may write it. The same whatever the environment says.
    static OwnedFd privateClaimsFolder();

private:
    OwnedFd claimsFolder() const;
    void release();

    QString m_claimsFolder;
    OwnedFd m_lock;
    QByteArray m_lockName;
};

} // namespace tapemill
