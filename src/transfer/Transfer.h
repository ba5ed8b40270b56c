#pragma once

#include "platform/Platform.h"
#include "ui/StatusSink.h"

#include <QString>

namespace tapemill {

// Copies a converted file to the root of the memory card and into the local
// folder, when the destination is of the right kind, has room and does not
// hold a file of that name yet.
class Transfer {
public:
    static constexpr qint64 kChunkBytes = 262144;
    static constexpr int kPreparationWaitMs = 5000;

    Transfer(Platform& platform, StatusSink& status, const bool& bStopped);

    bool CanTransferToCard(const QString& sCardDrive, const QString& file) const;
    bool CanTransferToLocalFolder(const QString& sLocalFolder, const QString& file) const;

    // Copies in chunks with a progress status, letting window messages run.
    // The copy is written under a hidden temporary name and takes the
    // destination name only once complete; a stop or a failure leaves nothing
    // under the destination name. Failures throw tapemill::Error.
    void CopyWithProgress(const QString& source, const QString& destination);

    void TransferToCard(const QString& sTargetFolder, const QString& sCardDrive, const QString& sOutputFile);
    void TransferToLocalFolder(const QString& sTargetFolder, const QString& sLocalFolder, const QString& sOutputFile);

private:
    bool hasRoomFor(const QString& root, const QString& file) const;
    QString listedName(const QString& file) const;

    Platform& m_platform;
    StatusSink& m_status;
    const bool& m_stopped;
};

} // namespace tapemill
