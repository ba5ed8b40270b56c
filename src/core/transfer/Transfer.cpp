/*
 * Copies a converted output to the card or the local folder. whyNotTo tests the drive type, the
 * free space and the destination name. copyTo then demands that the output is still the file
 * MadeFiles records as made by the program, and CopyWithProgress writes the copy in chunks into a
 * PartFile, commits it and records it in MadeFiles. The stop flag is held by reference and read in
 * each pass of the copy loop, so a stop set while pending events run ends the copy.
 */
#include "Transfer.h"

#include "Catalogue.h"
#include "Error.h"
#include "PartFile.h"
#include "WinPath.h"

namespace tapemill {

namespace {

// 1048576 bytes.
constexpr double kMegabyte = 1024.0 * 1024.0;

void readChunk(QFile& file, QByteArray& buffer, qint64 size)
{
    // The buffer is sized to the chunk exactly. A short read throws, even one that ends early at
    // the end of the file.
    buffer.resize(size);
    if (file.read(buffer.data(), size) != size)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

void writeChunk(QFile& file, const QByteArray& buffer)
{
    if (file.write(buffer) != buffer.size())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

Transfer::Transfer(Platform& platform, StatusSink& status, MadeFiles& madeFiles, const bool& bStopped)
    : m_platform(platform), m_status(status), m_madeFiles(madeFiles), m_stopped(bStopped)
{
}

// Why a destination cannot take the file, or nothing when it can.
QString Transfer::whyNotTo(const QString& folder, DriveType type, const QString& file) const
{
    const QString root = winpath::driveRoot(folder);
    if (m_platform.drives.driveType(root) != type)
        return type == DriveType::Removable ? QStringLiteral("%1 is no removable drive with a medium").arg(root)
                                            : QStringLiteral("%1 is no local hard disk").arg(root);
    const auto space = m_platform.drives.diskFreeSpace(root);
    const auto size = m_platform.files.fileSize(file);
    if (!space || !size)
        return QStringLiteral("the free space of %1 cannot be read").arg(root);
    // Uses <= on purpose. A file of 10485760 bytes is 10 MB, and a drive with exactly 10 MB free
    // is refused.
    if (freeMegabytes(*space) <= double(*size) / kMegabyte)
        return QStringLiteral("%1 has %2 MB free, too little for %3 bytes")
            .arg(root, QString::number(qint64(freeMegabytes(*space))), QString::number(*size));
    const QString destination = winpath::join(folder, winpath::fileName(file));
    // A file already there is allowed only when MadeFiles claims it as the program's own copy.
    // That copy is replaced when the new one is committed.
    if (m_platform.files.entryExists(destination) && !earlierCopy(destination))
        return QStringLiteral("%1 exists already").arg(destination);
    return {};
}

QString Transfer::whyNotToCard(QChar cardDrive, const QString& file) const
{
    const QString root = winpath::driveRootOf(cardDrive);
    // An empty root means that no card drive letter is set.
    if (root.isEmpty())
        return QStringLiteral("no card drive is set");
    return whyNotTo(root, DriveType::Removable, file);
}

QString Transfer::whyNotToLocalFolder(const QString& sLocalFolder, const QString& file) const
{
    // A local folder without a drive letter counts as not set.
    if (winpath::driveLetter(sLocalFolder).isNull())
        return QStringLiteral("no local folder is set");
    return whyNotTo(sLocalFolder, DriveType::Fixed, file);
}

bool Transfer::CanTransferToCard(QChar cardDrive, const QString& file) const
{
    return whyNotToCard(cardDrive, file).isEmpty();
}

bool Transfer::CanTransferToLocalFolder(const QString& sLocalFolder, const QString& file) const
{
    return whyNotToLocalFolder(sLocalFolder, file).isEmpty();
}

bool Transfer::CopyWithProgress(const QString& source, const FileIdentity& sourceIdentity, const QString& destination)
{
    // A stop before the start returns false without opening or creating anything.
    if (m_stopped)
        return false;
    Files& files = m_platform.files;
    EventPump& events = m_platform.events;
    const auto nativeDestination = files.nativePath(destination);
    // A destination without a native path throws here, instead of returning false.
    if (!nativeDestination)
        throw Error(QStringLiteral("No drive holds %1").arg(destination));

    std::unique_ptr<QFile> in = files.openForReading(source, sourceIdentity);
    // Written under a part file's name: a stop or a failure leaves nothing
    // under the destination name, and nothing there but an earlier copy of
    // the program's own is ever replaced.
    const std::optional<FileIdentity> earlier = earlierCopy(destination);
    PartFile part(*nativeDestination);
    giveAccessOf(part.handle(), sourceIdentity);
    QFile out;
    if (!out.open(part.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    const qint64 total = in->size();
    qint64 done = 0;
    QByteArray chunk;
    int tenthShown = -1;
    // For example, with 600000 bytes and 262144-byte chunks, the chunks are 262144, 262144 and
    // 75712 bytes. The percents are 43, 87 and 100, in tenths 4, 8 and 10, so each chunk here gets
    // ShowStatus.
    while (total - done > 0 && !m_stopped) {
        readChunk(*in, chunk, std::min(kChunkBytes, total - done));
        // Events run between the read and the write and after the status update. This is where a
        // stop can be set in the middle of a copy.
        events.processPending();
        writeChunk(out, chunk);
        done += chunk.size();
        // The cast truncates, so 99.9 shows as 99 until the last byte is written.
        const int percent = static_cast<int>(double(done) / double(total) * 100);
        const QString text = GetRcText(MessageId::Transferring, {QString::number(percent), destination});
        // Every chunk is shown; a console keeps one line per tenth of the copy.
        if (percent / 10 != tenthShown) {
            tenthShown = percent / 10;
            m_status.ShowStatus(text, StatusIcon::Transfer);
        } else {
            m_status.ShowPassingStatus(text, StatusIcon::Transfer);
        }
        events.processPending();
    }
    // The part file is never committed, so the destination name stays as it was.
    if (done != total)
        return false; // stopped half-way
    if (!out.flush())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    // The committed identity is recorded under the native path, so earlierCopy and entries can
    // later tell it is the program's own.
    m_madeFiles.record(*nativeDestination, earlier ? part.commitReplacing(*earlier) : part.commit());
    return true;
}

std::optional<FileIdentity> Transfer::earlierCopy(const QString& destination) const
{
    const auto nativeDestination = m_platform.files.nativePath(destination);
    // Nothing when the destination has no native path or MadeFiles does not claim the file there.
    return nativeDestination ? m_madeFiles.ours(m_platform.files, *nativeDestination) : std::nullopt;
}

bool Transfer::TransferToCard(const Conversion& conversion, QChar cardDrive)
{
    m_status.ShowStatus(GetRcString(MessageId::PreparingCardTransfer), StatusIcon::Transfer);
    m_status.flushStatus();
    // The reason not to copy is worked out only after this wait, when the argument below is
    // evaluated, so it sees the drive as it is after the wait.
    m_platform.clock.sleepMs(kPreparationWaitMs);
    return copyTo(conversion, winpath::driveRootOf(cardDrive), whyNotToCard(cardDrive, conversion.output));
}

bool Transfer::TransferToLocalFolder(const Conversion& conversion, const QString& sLocalFolder)
{
    m_status.ShowStatus(GetRcString(MessageId::PreparingLocalTransfer), StatusIcon::Transfer);
    m_status.flushStatus();
    // As with the card, the checks come after the wait.
    m_platform.clock.sleepMs(kPreparationWaitMs);
    return copyTo(conversion, sLocalFolder, whyNotToLocalFolder(sLocalFolder, conversion.output));
}

// Copies the output into the folder unless there is a reason not to; says
// in the log what became of it.
bool Transfer::copyTo(const Conversion& conversion, const QString& folder, const QString& whyNot)
{
    Log& log = m_platform.log;
    const WinPath& sOutputFile = conversion.output;
    const QString destination = winpath::join(folder, conversion.output.fileName());
    // Only the output as this program made it is copied, never whatever took its name.
    const auto nativeOutput = m_platform.files.nativePath(sOutputFile);
    const auto made = nativeOutput ? m_madeFiles.ours(m_platform.files, *nativeOutput) : std::nullopt;
    // A missing or replaced output is reported instead of whyNot, which is used only when the
    // output is still the program's own.
    const QString why = made ? whyNot : QStringLiteral("%1 is no longer the output this program made").arg(sOutputFile);
    if (!why.isEmpty()) {
        log.write(QStringLiteral("Not copied %1 to %2: %3.").arg(sOutputFile, folder, why));
        return false;
    }
    try {
        // The recorded identity goes along, so the copy reads only that file.
        if (!CopyWithProgress(sOutputFile, *made, destination)) {
            log.write(QStringLiteral("Not copied %1 to %2: stopped.").arg(sOutputFile, folder));
            return false;
        }
    } catch (const Error& error) {
        log.write(QStringLiteral("Copying %1 to %2 failed: %3.").arg(sOutputFile, destination, QString::fromUtf8(error.what())));
        // The failure is logged, then thrown on to the caller.
        throw;
    }
    log.write(QStringLiteral("Copied %1 to %2 (%3 bytes).")
                  .arg(sOutputFile, destination, QString::number(m_platform.files.fileSize(destination).value_or(-1))));
    return true;
}

} // namespace tapemill
