#pragma once

#include "Conversion.h"
#include "MadeFiles.h"
#include "Platform.h"
#include "StatusSink.h"

#include <QString>
#include <optional>

namespace tapemill {

// Copies a converted file to the root of the memory card and into the local
// folder, when it is still the output the program made, the destination is
// of the right kind, has room and holds no file of that name yet but the
// program's own copy of an earlier output, which the new copy replaces.
class Transfer {
public:
    static constexpr qint64 kChunkBytes = 262144;
    static constexpr int kPreparationWaitMs = 5000;

    Transfer(Platform& platform, StatusSink& status, MadeFiles& madeFiles, const bool& bStopped);

    bool CanTransferToCard(QChar cardDrive, const QString& file) const;
    bool CanTransferToLocalFolder(const QString& sLocalFolder, const QString& file) const;

    // Copies in chunks with a progress status, letting window messages run.
    // The source is read only while it is the file of that identity, and
    // the copy gets its access (never more readable). The copy is written
    // under a hidden temporary name and takes the destination name only once
    // complete; a stop or a failure leaves nothing under the destination
    // name; only a copy the program made is replaced. Failures throw
    // tapemill::Error.
    // False when it was stopped half-way.
    bool CopyWithProgress(const QString& source, const FileIdentity& sourceIdentity, const QString& destination);

    // Each says whether the copy landed; a destination that cannot take it
    // is passed over (the log says why), a failing copy throws.
    bool TransferToCard(const Conversion& conversion, QChar cardDrive);
    bool TransferToLocalFolder(const Conversion& conversion, const QString& sLocalFolder);

private:
    QString whyNotTo(const QString& folder, DriveType type, const QString& file) const;
    QString whyNotToCard(QChar cardDrive, const QString& file) const;
    QString whyNotToLocalFolder(const QString& sLocalFolder, const QString& file) const;
    bool copyTo(const Conversion& conversion, const QString& folder, const QString& whyNot);
    // The program's own copy at the destination, made for an earlier output.
    std::optional<FileIdentity> earlierCopy(const QString& destination) const;

    Platform& m_platform;
    StatusSink& m_status;
    MadeFiles& m_madeFiles;
    const bool& m_stopped;
};

} // namespace tapemill
