/*
 * Checks whether a converted file can go to the root of a removable memory card or into a folder
 * on a fixed drive, then copies it there in chunks with a progress status. TransferToCard and
 * TransferToLocalFolder each show a preparing status and wait kPreparationWaitMs before checking.
 * If the check passes, they hand the source in the target folder and the destination to
 * CopyWithProgress. The copy is written through a PartFile and committed only when complete. The
 * stop flag is shared by reference and read before and between chunks, so a stop raised while
 * events are pumped ends the copy.
 */
#include "Transfer.h"

#include "platform/Error.h"
#include "platform/PartFile.h"
#include "platform/WinPath.h"
#include "ui/Catalogue.h"

#include <QFileInfo>

namespace tapemill {

namespace {

// Bytes divided by this give megabytes for comparing with freeMegabytes; for example, a
// 524288000-byte file counts as 500.0.
constexpr double kMegabyte = 1024.0 * 1024.0;

// Only ASCII letters pass, so "1" or "é" is rejected as a drive.
bool isDriveLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "D:\Videos" and "D:\Videos\" both give "D:\Videos\".
QString withTrailingBackslash(const QString& folder)
{
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

// A short read, such as the file ending early, throws instead of writing a partial chunk.
void readChunk(QFile& file, QByteArray& buffer, qint64 size)
{
    buffer.resize(size);
    if (file.read(buffer.data(), size) != size)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

// A short write, such as on a full disk, throws.
void writeChunk(QFile& file, const QByteArray& buffer)
{
    if (file.write(buffer) != buffer.size())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

// The stop flag is held by reference, so it must outlive this object; its owner may set it while a
// copy pumps events.
Transfer::Transfer(Platform& platform, StatusSink& status, const bool& bStopped)
    : m_platform(platform), m_status(status), m_stopped(bStopped)
{
}

QString Transfer::listedName(const QString& file) const
{
    // The name as the folder lists it, whatever case the path was written in.
    const QStringList names = m_platform.files.list(file, ListFilter::Files);
    // If the listing finds nothing, the name part of the path as written is used.
    return names.isEmpty() ? winpath::fileName(file) : names.first();
}

bool Transfer::hasRoomFor(const QString& root, const QString& file) const
{
    const auto space = m_platform.drives.diskFreeSpace(root);
    const auto size = m_platform.files.fileSize(file);
    // Unknown free space or an unknown size counts as no room.
    if (!space || !size)
        return false;
    // The comparison is strict: a 500 MB file needs more than 500 MB free.
    return freeMegabytes(*space) > double(*size) / kMegabyte;
}

bool Transfer::CanTransferToCard(const QString& sCardDrive, const QString& file) const
{
    // The card is one drive letter, such as "E", which gives the root "E:\".
    if (sCardDrive.size() != 1 || !isDriveLetter(sCardDrive[0]))
        return false;
    const QString root = sCardDrive + QStringLiteral(":\\");
    return m_platform.drives.driveType(root) == DriveType::Removable && hasRoomFor(root, file)
        && !m_platform.files.entryExists(root + listedName(file));
}

bool Transfer::CanTransferToLocalFolder(const QString& sLocalFolder, const QString& file) const
{
    // The folder must begin with a drive letter and a colon; its drive root is built from that
    // letter.
    if (sLocalFolder.size() < 2 || !isDriveLetter(sLocalFolder[0]) || sLocalFolder[1] != u':')
        return false;
    const QString folder = withTrailingBackslash(sLocalFolder);
    const QString root = sLocalFolder.left(1) + QStringLiteral(":\\");
    return m_platform.drives.driveType(root) == DriveType::Fixed && hasRoomFor(root, file)
        && !m_platform.files.entryExists(folder + listedName(file));
}

void Transfer::CopyWithProgress(const QString& source, const QString& destination)
{
    if (m_stopped)
        return;
    Files& files = m_platform.files;
    EventPump& events = m_platform.events;
    const auto nativeDestination = files.nativePath(destination);
    if (!nativeDestination)
        throw Error(QStringLiteral("No drive holds %1").arg(destination));
    // Leftover part files in the destination folder are cleared before a new copy starts.
    files.removeAbandonedPartFiles(QFileInfo(*nativeDestination).path());

    std::unique_ptr<QFile> in = files.openForReading(source);
    // Written under a part file's name: a stop or a failure leaves nothing
    // under the destination name, and nothing there is ever replaced.
    PartFile part(*nativeDestination);
    QFile out;
    if (!out.open(part.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    const qint64 total = in->size();
    qint64 done = 0;
    QByteArray chunk;
    while (total - done > 0 && !m_stopped) {
        // For example, 600000 bytes go as 262144, 262144 and 75712.
        readChunk(*in, chunk, std::min(kChunkBytes, total - done));
        // Pumping events here lets window messages run, and they may set the stop flag, which is
        // only checked at the top of the loop.
        events.processPending();
        writeChunk(out, chunk);
        done += chunk.size();
        // The percentage is truncated: 262144 of 600000 shows 43.
        const int percent = static_cast<int>(double(done) / double(total) * 100);
        m_status.ShowStatus(GetRcText(206, {QString::number(percent), destination}), icon::kTransfer);
        events.processPending();
    }
    // The part is left uncommitted, so nothing takes the destination name.
    if (done != total)
        return; // stopped half-way
    if (!out.flush())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    // The part is committed only after a successful flush.
    part.commit();
}

void Transfer::TransferToCard(const QString& sTargetFolder, const QString& sCardDrive, const QString& sOutputFile)
{
    // The status is flushed before the wait so it stays visible during the pause; the destination
    // is checked only after the wait.
    m_status.ShowStatus(GetRcString(207), icon::kTransfer);
    m_status.flushStatus();
    m_platform.clock.sleepMs(kPreparationWaitMs);
    if (!CanTransferToCard(sCardDrive, sOutputFile))
        return;
    const QString name = listedName(sOutputFile);
    CopyWithProgress(winpath::join(sTargetFolder, name), sCardDrive + QStringLiteral(":\\") + name);
}

void Transfer::TransferToLocalFolder(const QString& sTargetFolder, const QString& sLocalFolder,
                                     const QString& sOutputFile)
{
    m_status.ShowStatus(GetRcString(211), icon::kTransfer);
    m_status.flushStatus();
    m_platform.clock.sleepMs(kPreparationWaitMs);
    if (!CanTransferToLocalFolder(sLocalFolder, sOutputFile))
        return;
    const QString name = listedName(sOutputFile);
    CopyWithProgress(winpath::join(sTargetFolder, name), withTrailingBackslash(sLocalFolder) + name);
}

} // namespace tapemill
