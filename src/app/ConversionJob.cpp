/*
 * Converts one movie file with the encoder. ConvertFile creates the encoder, names the output,
 * patches the session file, removes an old output, starts encoding and then watches it. The watch
 * ends when the encoding finishes, Stop is chosen, the disk runs short or a recording needs the
 * file. All state lives in the shared program state: sCurrentFile names the input, sOutputFile the
 * output being written, and bStopped is read by each wait loop. On a finish, Transfer copies the
 * output and the source may be deleted. An exception ends the job and leaves a placeholder output,
 * so the file is not taken again.
 */
#include "ConversionJob.h"

#include "app/FileProbes.h"
#include "app/OutputNaming.h"
#include "app/ProgramEnd.h"
#include "app/RecordingWatch.h"
#include "platform/Error.h"
#include "session/SessionFile.h"
#include "ui/Catalogue.h"

#include <cmath>

namespace tapemill {

namespace {

const QString kEncoderProgId = QStringLiteral("WMEncEng.WMEncoder");

// Catalogue message numbers for GetRcText.
constexpr int kMsgConverting = 203;
constexpr int kMsgRecordingDetected = 204;
constexpr int kMsgAllConverted = 201;
constexpr int kMsgDiskFull = 212;

} // namespace

ConversionJob::ConversionJob(ProgramContext& context, Transfer& transfer)
    : m_context(context), m_state(context.state), m_transfer(transfer)
{
}

void ConversionJob::ConvertFile()
{
    Platform& platform = m_context.platform;
    MainWindowView& view = m_context.view;
    // watch sets this as soon as the encoder reports the stop, so the catch leaves a real output
    // alone.
    bool finished = false;
    try {
        std::unique_ptr<Encoder> encoder = platform.encoders.CreateObject(kEncoderProgId);
        const QString converting = GetRcText(kMsgConverting, {m_state.sCurrentFile});
        view.setStatusBoxText(converting);
        view.ShowStatus(converting, icon::kBusy);
        // The repaint shows the status before the waits that follow.
        view.repaint();

        m_state.sOutputFile = GetWMVFileName(m_state.sCurrentFile, m_state.sExtIndex);
        PatchSessionFile(platform.files, m_state.sSessionFile, m_state.sCurrentFile, m_state.sOutputFile);
        // An old output must be gone before the encoder loads the session. If it stays, the
        // exception reaches the catch below.
        if (!DeleteFileUntilGone(platform.files, platform.events, platform.clock, m_state.sOutputFile,
                                 m_state.bStopped))
            throw Error(QStringLiteral("%1 could not be deleted").arg(m_state.sOutputFile));
        encoder->Load(m_state.sSessionFile);
        encoder->Start();
        waitUntilRunning(*encoder);
        watch(encoder, finished);

        view.UnhookWindow();
        showTargetFolderStatus();
        view.setMenuEnabled(MenuEntry::Settings, true);
        // This line is reached after a finish, a Stop or a recording alike, since watch returns
        // normally in all three cases.
        m_state.sCurrentFile.clear();
    } catch (const std::exception&) {
        // The job ends here; the placeholder keeps the polling cycle from
        // offering the file again. A finished output is never replaced.
        if (!m_state.sCurrentFile.isEmpty() && !finished)
            CreateDummyWMVFile(platform.files, GetWMVFileName(m_state.sCurrentFile, m_state.sExtIndex));
    }
}

// Ends once the encoder runs, once it has already finished, or on Stop, whose
// branch of the watch loop then takes over.
void ConversionJob::waitUntilRunning(Encoder& encoder)
{
    while (!m_state.bStopped) {
        const int archiveState = encoder.ArchiveState(1);
        if (archiveState == Encoder::kRunning || archiveState == Encoder::kStopped)
            return;
        // Waiting pumps events, which is how bStopped can change during the wait.
        m_context.platform.events.waitForEvents(kPollMs);
    }
}

void ConversionJob::watch(std::unique_ptr<Encoder>& encoder, bool& finished)
{
    EventPump& events = m_context.platform.events;
    for (;;) {
        // The finish is checked before Stop, so an output that is already complete is kept even
        // when Stop comes at the same time.
        if (encoder->ArchiveState(1) == Encoder::kStopped) {
            finished = true;
            transferAndDeleteSource(encoder);
            return;
        }
        if (m_state.bStopped) {
            stopEncoder(encoder);
            m_state.bInCycle = false;
            return;
        }
        // A failed space query counts as too little space, so it also stops the encoder and ends
        // the program with kFailure.
        if (!HasEnoughFreeSpace()) {
            stopEncoder(encoder);
            m_context.platform.messageBoxes.show(
                GetRcText(kMsgDiskFull, {m_state.sTargetFolder.left(1)}), GetRcString(msg::kTitle),
                MessageIcon::Critical, MessageButtons::Ok);
            EndProgram(m_context.view, exitcode::kFailure);
        }
        QString sRecordingFile;
        // sOutputFile is cleared only after stopEncoder, which still needs it to delete the
        // partial output.
        if (!CheckRecordingFinished(m_context, sRecordingFile)) {
            cancelForRecording(sRecordingFile);
            stopEncoder(encoder);
            m_state.sOutputFile.clear();
            return;
        }
        events.waitForEvents(kPollMs);
    }
}

void ConversionJob::transferAndDeleteSource(std::unique_ptr<Encoder>& encoder)
{
    // Each transfer and the deletion run only when their setting holds exactly "1".
    if (m_state.sUseMemoryCard == QLatin1String("1"))
        m_transfer.TransferToCard(m_state.sTargetFolder, m_state.sCardDrive, m_state.sOutputFile);
    if (m_state.sUseLocalFolder == QLatin1String("1"))
        m_transfer.TransferToLocalFolder(m_state.sTargetFolder, m_state.sLocalFolder, m_state.sOutputFile);
    // The encoder object is released before the source file is deleted.
    encoder.reset();
    if (m_state.sDeleteSource == QLatin1String("1")) {
        Platform& platform = m_context.platform;
        DeleteFileUntilGone(platform.files, platform.events, platform.clock, m_state.sCurrentFile,
                            m_state.bStopped);
    }
    m_state.sOutputFile.clear();
}

// Stops the encoding, deletes its partial output and releases the encoder.
// An encoder that does not report the stop in time fails the job.
void ConversionJob::stopEncoder(std::unique_ptr<Encoder>& encoder)
{
    Platform& platform = m_context.platform;
    encoder->stop();
    // The wait is bounded by kStopBoundSeconds. Past it, the thrown Error reaches ConvertFile's
    // catch, which writes the placeholder.
    const QDateTime limit = platform.clock.now().addSecs(kStopBoundSeconds);
    while (encoder->ArchiveState(1) != Encoder::kStopped) {
        if (platform.clock.now() >= limit)
            throw Error(QStringLiteral("the encoder did not stop"));
        platform.events.waitForEvents(kPollMs);
    }
    encoder->Reset();
    DeleteFileUntilGone(platform.files, platform.events, platform.clock, m_state.sOutputFile, m_state.bStopped);
    encoder.reset();
}

void ConversionJob::cancelForRecording(const QString& sRecordingFile)
{
    const QString text = GetRcText(kMsgRecordingDetected, {sRecordingFile, m_state.sCurrentFile});
    m_context.view.setStatusBoxText(text);
    // The status line shows the third line of the message. value returns an empty string if the
    // text has fewer lines.
    m_context.view.ShowStatus(text.split(QStringLiteral("\r\n")).value(2), icon::kBusy);
    m_context.view.repaint();
}

void ConversionJob::showTargetFolderStatus()
{
    // The shown folder goes through FixDriveRoot before it is put into the message.
    const QString text = GetRcText(kMsgAllConverted, {FixDriveRoot(m_state.sTargetFolder), m_state.sFileExt});
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text, icon::kIdle);
}

bool ConversionJob::HasEnoughFreeSpace() const
{
    // The drive root comes from the first character of the target folder. For example, "D:\Rec"
    // gives "D:\".
    const auto space = m_context.platform.drives.diskFreeSpace(m_state.sTargetFolder.left(1) + QStringLiteral(":\\"));
    if (!space)
        return false;
    return std::nearbyint(freeMegabytes(*space)) >= kMinimumFreeMegabytes; // halves to the even neighbour
}

} // namespace tapemill
