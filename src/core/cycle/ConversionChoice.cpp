#include "ConversionChoice.h"

#include "cycle/ConvertedSources.h"

#include <QFileInfo>

namespace tapemill {

namespace {

// The output name of a new recording that took the name of one converted
// and deleted: the earlier output keeps its name, the new one gets the
// first free "name (n).wmv".
QString successorOutput(ProgramContext& context, const TargetListing& listing, const Conversion& earlier)
{
    const QFileInfo output(earlier.output.fileName());
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1 (%2).%3").arg(output.completeBaseName(), QString::number(n), output.suffix());
        if (!listing.hasKey(TargetListing::keyOf(name))
            && !context.platform.files.somethingAt(listing.nativeFolder() + u'/' + name))
            return name;
    }
}

// A file that took the name of a source this run converted and deleted is a
// new recording (a recorder that closed the file and began it again).
Conversion newRecordingAt(ProgramContext& context, const TargetListing& listing, ConvertedSource& earlier)
{
    const Conversion& converted = earlier.conversion;
    if (earlier.successorOutput.isEmpty()) {
        earlier.successorOutput = successorOutput(context, listing, converted);
        context.platform.log.write(QStringLiteral("%1 is a new recording under the name of one converted and deleted "
                                                  "earlier; it is converted into %2.")
                                       .arg(converted.source, earlier.successorOutput));
    }
    const WinPath folder = context.state.settings.sTargetFolder;
    return Conversion{converted.source, folder / earlier.successorOutput, converted.nativeSource,
                      listing.nativeFolder() + u'/' + earlier.successorOutput, {}};
}

// A source that grew after this run converted it (a recorder went on after
// a pause) is converted again, replacing the output the program made, as
// long as that output is still the one it made. Another file that took the
// source's name is left alone: the output is of an earlier recording.
QList<Conversion> changedSources(ProgramContext& context, const TargetListing& listing)
{
    MainState& state = context.state;
    const Files& files = context.platform.files;
    QList<Conversion> changed;
    for (auto it = state.converted.begin(); it != state.converted.end();) {
        const Conversion& converted = it->conversion;
        const bool elsewhere = QFileInfo(converted.nativeSource).path() != listing.nativeFolder();
        const auto now = elsewhere ? std::nullopt : files.identify(converted.nativeSource);
        if (elsewhere || (now && *now == converted.identity)) {
            ++it;
            continue;
        }
        if (!now) { // gone: nothing more to convert
            const bool deletedLately = it->deletedAt
                && it->deletedAt->secsTo(context.platform.clock.now()) < WriterDetection::kLongQuietSeconds;
            it = deletedLately ? std::next(it) : state.converted.erase(it);
            continue;
        }
        if (it->deletedAt) {
            changed.append(newRecordingAt(context, listing, *it));
            ++it;
            continue;
        }
        if (now->isSameFileAs(converted.identity) && now->size == converted.identity.size) {
            // Touched, or rewritten without growing: only more recording is
            // converted again. The new time is taken so as not to ask again.
            it->conversion.identity.modifiedNs = now->modifiedNs;
            ++it;
            continue;
        }
        if (!grewFrom(*it, *now)) {
            state.passedOver.note(context.platform.log, converted.source,
                                  QStringLiteral("%1 is the output of an earlier file of that name; delete that "
                                                 "file to convert this one")
                                      .arg(converted.output));
            it = state.converted.erase(it);
            continue;
        }
        if (!state.madeFiles.ours(files, converted.nativeOutput)) {
            state.passedOver.note(context.platform.log, converted.source,
                                  QStringLiteral("it grew after its conversion, but %1 is no longer the output this "
                                                 "program made; delete that file to convert it again")
                                      .arg(converted.output));
            it = state.converted.erase(it);
            continue;
        }
        Conversion again = converted;
        again.replacesOutput = true;
        changed.append(again);
        ++it;
    }
    return changed;
}

} // namespace

std::optional<QList<Conversion>> chooseConversions(ProgramContext& context, const TargetListing& listing,
                                                   const QSet<QString>& unconvertible)
{
    MainState& state = context.state;
    const Settings& settings = state.settings;
    const QStringList& names = listing.movieNames();
    const QList<OutputPairing>& pairings = listing.pairings(settings.nExtIndex);
    QList<Conversion> conversions;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (state.bStopped)
            return std::nullopt;
        const OutputPairing& pairing = pairings[i];
        if (pairing.kind == OutputPairing::Kind::Converted)
            continue;
        const WinPath path = settings.sTargetFolder / names[i];
        if (pairing.kind == OutputPairing::Kind::Conflict)
            state.passedOver.note(context.platform.log, path,
                                  QStringLiteral("its output %1 is the output of another movie file").arg(pairing.output));
        else if (!unconvertible.contains(path))
            conversions.append(Conversion{path, settings.sTargetFolder / pairing.output,
                                          listing.nativeFolder() + u'/' + names[i],
                                          listing.nativeFolder() + u'/' + pairing.output, {}});
    }
    conversions.append(changedSources(context, listing));
    return conversions;
}

} // namespace tapemill
