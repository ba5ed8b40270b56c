#include "EncoderRun.h"

#include "Catalogue.h"
#include "Error.h"
#include "Notices.h"
#include "ProgramEnd.h"
#include "cycle/RecordingWatch.h"

#include <cmath>

namespace tapemill {

EncoderRun::EncoderRun(ProgramContext& context, std::unique_ptr<Encoder> encoder)
    : m_context(context), m_state(context.state), m_encoder(std::move(encoder)),
      m_progress(context.platform.clock.now())
{
}

EncoderRun::~EncoderRun() = default;

// The session file could name other files than those it was patched with
// (a second input or output element, a reader's view that differs): the
// encoder must work on exactly this recording and this output.
void EncoderRun::load(const QString& sSessionFile, const Conversion& conversion)
{
    m_encoder->Load(sSessionFile);
    if (m_encoder->InputSource() != conversion.source || m_encoder->LocalFileName() != conversion.output)
        throw Error(QStringLiteral("the session file %1 names %2 and %3 instead of this recording and its output")
                        .arg(sSessionFile, m_encoder->InputSource(), m_encoder->LocalFileName()));
}

RunEnd EncoderRun::run(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    m_encoder->Start();
    waitUntilRunning();
    for (;;) {
        m_progress.update(m_encoder->Progress(), platform.clock.now());
        if (m_encoder->ArchiveState(1) == Encoder::kStopped) {
            m_progress.update(m_encoder->Progress(), platform.clock.now()); // where it ended
            return RunEnd::Finished;
        }
        m_context.view.ShowProgress(m_progress.text());
        if (m_progress.stalled(platform.clock.now())) {
            stop();
            throw UnreadableInput(
                QStringLiteral("the encoder made no progress for %1 s").arg(ConversionProgress::kStallSeconds));
        }
        if (m_state.bStopped) {
            stop();
            // The tick no longer counts as running: Settings may be used at once.
            m_state.bInCycle = false;
            return RunEnd::Stopped;
        }
        if (!HasEnoughFreeSpace(m_context))
            endForFullDisk(conversion);
        if (const auto recording = recordingToWaitFor(m_context, m_listing)) {
            cancelForRecording(*recording, conversion);
            stop();
            return RunEnd::RecordingStarted;
        }
        platform.events.waitForEvents(kPollMs);
    }
}

// Ends once the encoder runs, once it has already finished, or on Stop, which
// the watch then takes care of.
void EncoderRun::waitUntilRunning()
{
    while (!m_state.bStopped) {
        const int archiveState = m_encoder->ArchiveState(1);
        if (archiveState == Encoder::kRunning || archiveState == Encoder::kStopped)
            return;
        m_context.platform.events.waitForEvents(kPollMs);
    }
}

// Stops the encoding and releases the encoder; the encoder drops its own
// partial output. An encoder that does not report the stop in time is
// released all the same: a file that was only cancelled is no failure.
void EncoderRun::stop()
{
    Platform& platform = m_context.platform;
    m_encoder->stop();
    const QDateTime limit = platform.clock.now().addSecs(kStopBoundSeconds);
    while (m_encoder->ArchiveState(1) != Encoder::kStopped) {
        if (platform.clock.now() >= limit) {
            platform.log.write(QStringLiteral("The encoder did not stop within %1 s.").arg(kStopBoundSeconds));
            break;
        }
        platform.events.waitForEvents(kPollMs);
    }
    m_encoder->Reset();
    m_encoder.reset();
}

void EncoderRun::endForFullDisk(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    stop();
    const QString drive = m_state.settings.sTargetFolder.driveLetter();
    platform.log.write(QStringLiteral("The drive %1: has less than %2 MB free; %3 was not converted and the "
                                      "program ends.")
                           .arg(drive, QString::number(kMinimumFreeMegabytes), conversion.source));
    const QString text = GetRcText(MessageId::DiskFull, {drive});
    // A user away from the screen hears of it too: the program is gone after.
    noticeForUser(m_context, QStringLiteral("disk full"), text);
    platform.messageBoxes.show(text, GetRcString(MessageId::Title), MessageIcon::Critical, MessageButtons::Ok);
    EndProgram(exitcode::kFailure);
}

void EncoderRun::cancelForRecording(const QString& sRecordingFile, const Conversion& conversion)
{
    const QString text = GetRcText(MessageId::RecordingDetected, {sRecordingFile, conversion.source});
    m_context.view.setStatusBoxText(text);
    m_context.view.ShowStatus(text.split(QStringLiteral("\r\n")).value(2), StatusIcon::Busy);
    m_context.view.repaint();
    m_context.platform.log.write(QStringLiteral("Cancelled the conversion of %1 while %2 is recorded; it starts "
                                                "again afterwards.")
                                     .arg(conversion.source, sRecordingFile));
}

bool HasEnoughFreeSpace(ProgramContext& context)
{
    const auto space = context.platform.drives.diskFreeSpace(context.state.settings.sTargetFolder.driveRoot());
    if (!space)
        return false;
    return std::nearbyint(freeMegabytes(*space)) >= EncoderRun::kMinimumFreeMegabytes; // halves to the even neighbour
}

} // namespace tapemill
