/*
 * Handles a conversion that failed in one of two ways and turns the encoder's Linux paths in the
 * reason into the user's Windows paths. markUnconvertible checks that the source is still the file
 * that was tried, then writes an empty placeholder at the output and records it as a made and
 * converted file. If the placeholder cannot be made, it returns Unconvertible so that the caller
 * stops offering the source. holdForSetUpFault keeps a hold per source in state.held: it stamps
 * when the hold began, tells the user only when the reason changes, and pushes the next retry
 * kSetUpRetrySeconds ahead.
 */
#include "ConversionFailure.h"

#include "Catalogue.h"
#include "Notices.h"
#include "cycle/ConvertedSources.h"
#include "cycle/FailureStatus.h"
#include "cycle/FileProbes.h"
#include "cycle/FolderStatus.h"

namespace tapemill {

namespace {

// The encoder and the file system name the recordings folder by its Linux
// path; the user knows it by its Windows path.
QString inWindowsPaths(const Conversion& conversion, QString reason)
{
    // The folder part keeps its trailing separator: for "/mnt/rec/a.mpg" it is "/mnt/rec/", and
    // for "D:\rec\a.mpg" it is "D:\rec\", so every "/mnt/rec/" in the reason becomes "D:\rec\".
    const QString nativeFolder = conversion.nativeSource.left(conversion.nativeSource.lastIndexOf(u'/') + 1);
    const QString& source = conversion.source;
    const QString folder = source.left(source.lastIndexOf(u'\\') + 1);
    // A path without a separator gives an empty prefix, and replacing an empty text would change
    // the whole reason, so it is returned as it is.
    if (nativeFolder.isEmpty() || folder.isEmpty())
        return reason;
    return reason.replace(nativeFolder, folder);
}

} // namespace

ConversionEnd markUnconvertible(ProgramContext& context, const Conversion& conversion, const QString& nativeReason)
{
    const QString reason = inWindowsPaths(conversion, nativeReason);
    Platform& platform = context.platform;
    MainState& state = context.state;
    // The placeholder marks the file that was tried, where it was tried: a
    // folder moved or replaced meanwhile holds other files.
    const auto now = platform.files.identify(conversion.nativeSource);
    // isSameFileAs is used rather than full identity, so a source that only grew is still marked.
    if (!now || !now->isSameFileAs(conversion.identity)) {
        platform.log.write(QStringLiteral("Conversion of %1 failed: %2. Nothing marks it: %1 is no longer the file "
                                          "that was tried.")
                               .arg(conversion.source, reason));
        return ConversionEnd::Done;
    }
    // No problem means the placeholder was written.
    const auto problem = CreateDummyWMVFile(platform.files, conversion.nativeOutput, *now);
    if (!problem) {
        // A source that changes afterwards (more data came) is tried again.
        state.madeFiles.recordFileAt(platform.files, conversion.nativeOutput);
        rememberConverted(state, conversion);
        platform.log.write(QStringLiteral("Conversion of %1 failed: %2. The empty %3 marks it; delete that file "
                                          "to try again.")
                               .arg(conversion.source, reason, conversion.output));
        showFailure(context, conversion, QStringLiteral("marked ") + conversion.source,
                    GetRcText(MessageId::ConversionFailed, {conversion.source, reason, conversion.output}));
        ShowFolderStatus(context, MessageId::AllConverted);
        return ConversionEnd::Done;
    }
    platform.log.write(QStringLiteral("Conversion of %1 failed: %2. It cannot be marked as failed (%3), so it is "
                                      "left alone until the program starts again.")
                           .arg(conversion.source, reason, *problem));
    // No output marks it: said while the recording is there, until a
    // conversion succeeds.
    Conversion unmarked = conversion;
    unmarked.nativeOutput.clear();
    showFailure(context, unmarked, QStringLiteral("left alone ") + conversion.source,
                GetRcText(MessageId::LeftAlone, {conversion.source, reason}));
    ShowFolderStatus(context, MessageId::AllConverted);
    // ConvertLoop adds the source to its unconvertible set for this result, so it is not offered
    // again until the program starts again.
    return ConversionEnd::Unconvertible;
}

ConversionEnd holdForSetUpFault(ProgramContext& context, const Conversion& conversion, const QString& nativeReason)
{
    const QString reason = inWindowsPaths(conversion, nativeReason);
    Platform& platform = context.platform;
    // The first fault for a source creates its hold here with default fields.
    HeldConversion& hold = context.state.held[conversion.source];
    // heldSince is set only once, so the stand-by limit counts from the first fault, not from the
    // latest retry.
    if (!hold.heldSince.isValid())
        hold.heldSince = platform.clock.now();
    // Repeating the same reason on every retry logs nothing new and raises no new notice.
    if (hold.reason != reason) {
        platform.log.write(QStringLiteral("Cannot convert %1 for now: %2. It is tried again every %3 s.")
                               .arg(conversion.source, reason, QString::number(kSetUpRetrySeconds)));
        hold.reason = reason;
        noticeForUser(context, QStringLiteral("held ") + conversion.source,
                      GetRcText(MessageId::SetUpFault, {conversion.source, reason}));
    }
    // A fault at 10:00:00 makes the source Held until 10:00:30; each later fault moves this on
    // again.
    hold.retryAt = platform.clock.now().addSecs(kSetUpRetrySeconds);
    ShowFolderStatus(context, MessageId::AllConverted);
    // For this result ConvertLoop does not arm the stand-by countdown.
    return ConversionEnd::SetUpFault;
}

} // namespace tapemill
