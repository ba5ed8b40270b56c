#include "ConversionJob.h"

#include "Catalogue.h"
#include "Error.h"
#include "Notices.h"
#include "cycle/ConversionFailure.h"
#include "cycle/ConvertedSources.h"
#include "cycle/EncoderRun.h"
#include "cycle/FailureStatus.h"
#include "cycle/FolderStatus.h"
#include "session/SessionFile.h"

#include <new>

namespace tapemill {

namespace {

const QString kEncoderProgId = QStringLiteral("WMEncEng.WMEncoder");

QString reasonOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// An output proves the conversion when it holds what was read: the input to
// its end, the decoded pictures' time and the decoded sound, each but for
// rounding at the frame rate conversion. Gives what it lacks.
QString shortfallOf(const EncoderTally& tally)
{
    constexpr double kProvenShare = 0.98;
    constexpr double kRoundingSeconds = 0.2;
    const auto falls = [&](double written, double read) { return written + kRoundingSeconds < kProvenShare * read; };
    QStringList missing;
    if (!tally.readToEnd)
        missing << QStringLiteral("the recording was not read to its end");
    if (falls(tally.writtenSeconds, tally.decodedSeconds))
        missing << QStringLiteral("it holds %1 s of the %2 s of pictures read")
                       .arg(QString::number(tally.writtenSeconds, 'f', 1), QString::number(tally.decodedSeconds, 'f', 1));
    if (falls(tally.soundWrittenSeconds, tally.soundDecodedSeconds))
        missing << QStringLiteral("it holds %1 s of the %2 s of sound read")
                       .arg(QString::number(tally.soundWrittenSeconds, 'f', 1),
                            QString::number(tally.soundDecodedSeconds, 'f', 1));
    return missing.join(QStringLiteral("; "));
}

} // namespace

ConversionJob::ConversionJob(ProgramContext& context, FollowUps& followUps)
    : m_context(context), m_state(context.state), m_followUps(followUps)
{
}

ConversionEnd ConversionJob::ConvertFile(const Conversion& conversion)
{
    m_settings = m_state.settings;
    m_followUps.forgetPendingDeletion(conversion);
    std::optional<Encoded> encoded;
    try {
        encoded = encode(conversion);
    } catch (const std::bad_alloc&) {
        throw; // no fault of the recording or the set-up: the program ends
    } catch (const std::exception& error) {
        // Only a recording the encoder cannot read gets a placeholder.
        return dynamic_cast<const UnreadableInput*>(&error) ? markUnconvertible(m_context, conversion, reasonOf(error))
                                                            : holdForSetUpFault(m_context, conversion, reasonOf(error));
    }
    // A finished output is never replaced by a placeholder, whatever happens
    // to its copies.
    try {
        if (encoded && encoded->shortfall.isEmpty()) {
            m_followUps.afterConversion(conversion, encoded->output, m_settings);
            clearFailure(m_context);
            if (m_state.held.remove(conversion.source))
                noticeGone(m_context, QStringLiteral("held ") + conversion.source);
        } else if (encoded) {
            keepShortOutput(conversion, encoded->shortfall);
            Settings keepingTheSource = m_settings;
            keepingTheSource.bDeleteSource = false;
            m_followUps.afterConversion(conversion, encoded->output, keepingTheSource);
        }
        m_context.view.UnhookWindow();
        ShowFolderStatus(m_context, MessageId::AllConverted);
        m_context.view.setMenuEnabled(MenuEntry::Settings, true);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        m_context.platform.log.write(QStringLiteral("Kept the source %1: the copies were not finished (%2).")
                                         .arg(conversion.source, reasonOf(error)));
    }
    return ConversionEnd::Done;
}

// The finished output; none when the conversion was stopped or cancelled
// for a recording.
std::optional<ConversionJob::Encoded> ConversionJob::encode(const Conversion& conversion)
{
    Platform& platform = m_context.platform;
    EncoderRun run(m_context, platform.encoders.CreateObject(kEncoderProgId));
    showConverting(conversion);
    PatchSessionFile(platform.files, m_settings.sSessionFile, conversion.source, conversion.output);
    freeOutputName(conversion);
    run.load(m_settings.sSessionFile, conversion);
    if (run.run(conversion) != RunEnd::Finished)
        return std::nullopt;
    const auto output = platform.files.identify(conversion.nativeOutput);
    if (!output)
        throw Error(QStringLiteral("the encoder ended without writing %1").arg(conversion.output));
    m_state.madeFiles.record(conversion.nativeOutput, *output);
    rememberConverted(m_state, conversion);
    m_context.view.ShowProgress(GetRcText(MessageId::Progress, {QStringLiteral("100")}));
    const EncoderTally tally = run.tally();
    logConversion(conversion, run.progress(), output->size, tally);
    return Encoded{*output, shortfallOf(tally)};
}

// An output that holds less than was read is kept (the copies are made as
// asked), but it proves nothing: the source stays, and the status says so
// until a later conversion succeeds.
void ConversionJob::keepShortOutput(const Conversion& conversion, const QString& shortfall)
{
    m_context.platform.log.write(
        QStringLiteral("Kept the source %1: its output %2 holds less than was read (%3).")
            .arg(conversion.source, conversion.output, shortfall));
    showFailure(m_context, conversion, QStringLiteral("kept ") + conversion.source,
                GetRcText(MessageId::ConvertedInPart, {conversion.source, shortfall}));
}

void ConversionJob::showConverting(const Conversion& conversion)
{
    const QString converting = GetRcText(MessageId::Converting, {conversion.source});
    m_context.view.setStatusBoxText(converting);
    m_context.view.ShowStatus(converting, StatusIcon::Busy);
    m_context.view.repaint();
}

// The polling cycle saw no output, or the program's own output of the source
// before it changed, which goes now; anything else under the output's name
// came from elsewhere and is left alone.
void ConversionJob::freeOutputName(const Conversion& conversion) const
{
    Files& files = m_context.platform.files;
    if (conversion.replacesOutput) {
        const auto earlier = m_state.madeFiles.ours(files, conversion.nativeOutput);
        QString problem;
        if (earlier && files.removeIfSame(conversion.nativeOutput, *earlier, &problem) == RemoveOutcome::Removed)
            m_context.platform.log.write(QStringLiteral("Converting %1 again: it changed after its conversion.")
                                             .arg(conversion.source));
    }
    if (files.somethingAt(conversion.nativeOutput))
        throw Error(QStringLiteral("%1 is in the way of the output").arg(conversion.output));
}

void ConversionJob::logConversion(const Conversion& conversion, const ConversionProgress& progress,
                                  qint64 outputBytes, const EncoderTally& tally)
{
    QString line = QStringLiteral("Converted %1 into %2: %3 s of recording, %4 bytes, encoded in %5 s; %6 pictures "
                                  "read, %7 written, %8 packets skipped.")
                       .arg(conversion.source, conversion.output, QString::number(progress.convertedSeconds(), 'f', 1),
                            QString::number(outputBytes), QString::number(progress.elapsedSeconds(), 'f', 1),
                            QString::number(tally.picturesDecoded), QString::number(tally.picturesWritten),
                            QString::number(tally.packetsSkipped));
    if (!tally.damage.isEmpty())
        line += QStringLiteral(" The decoders reported: %1.").arg(tally.damage);
    m_context.platform.log.write(line);
}

} // namespace tapemill
