/*
 * Checks a program folder after a kill against what was recorded before the run. The settings text
 * must be unchanged. The session file must be UTF-16LE and must differ from the shipped one only
 * in its input and output paths, which must be either the shipped pair or the clip's pair. Every
 * visible .wmv in the recordings folder must be empty or complete, and every copy on the card or
 * in the local folder must match its output. A deleted source requires a complete output copied to
 * each enabled destination. InvariantReport counts every check and collects the failure messages.
 */
#include "FolderInvariants.h"

#include "MediaSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace tapemill::test {

namespace {

// The allowed gap in seconds between each stream's probed length and the clip's length. A
// 20-second clip passes with streams from 19.5 to 20.5 seconds.
constexpr double kDurationTolerance = 0.5;

QByteArray contents(const QString& nativePath)
{
    QFile file(nativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A session file's text: UTF-16LE behind FF FE; nullopt when it is not one.
std::optional<QString> sessionText(const QByteArray& bytes)
{
    // Anything under two bytes, of odd length or without the FF FE mark is rejected before
    // decoding. For example, 5 bytes fails on the length check.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf16LE);
    QString text = decode(bytes.mid(2));
    // Text that is not valid UTF-16LE also counts as not being a session file.
    if (decode.hasError())
        return std::nullopt;
    return text;
}

QString attribute(const QString& text, const QString& name)
{
    // Takes the first name="..." value in the text. A missing attribute gives an empty string.
    const QRegularExpressionMatch match =
        QRegularExpression(name + QStringLiteral("=\"([^\"]*)\"")).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The text with its input and output attributes set to the given paths.
QString withPaths(QString text, const QString& input, const QString& output)
{
    // Looks for the attribute with the value attribute() found and replaces every identical
    // occurrence with the new path.
    text.replace(QStringLiteral("InputSource=\"%1\"").arg(attribute(text, QStringLiteral("InputSource"))),
                 QStringLiteral("InputSource=\"%1\"").arg(input));
    text.replace(QStringLiteral("LocalFileName=\"%1\"").arg(attribute(text, QStringLiteral("LocalFileName"))),
                 QStringLiteral("LocalFileName=\"%1\"").arg(output));
    return text;
}

void checkSession(const ProgramFolder& folder, const WatchedClip& clip, InvariantReport& report)
{
    const auto shipped = sessionText(clip.shippedSession);
    const auto text = sessionText(contents(folder.native(QStringLiteral("c/Tapemill/PPC2002SMALL.WME"))));
    report.check(text.has_value(), QStringLiteral("the session file is not UTF-16LE behind FF FE"));
    if (!text || !shipped)
        return;
    const QString input = attribute(*text, QStringLiteral("InputSource"));
    const QString output = attribute(*text, QStringLiteral("LocalFileName"));
    report.check(!input.isEmpty() && !output.isEmpty(), QStringLiteral("the session file lacks its paths"));
    const QString shippedInput = attribute(*shipped, QStringLiteral("InputSource"));
    const QString shippedOutput = attribute(*shipped, QStringLiteral("LocalFileName"));
    const QString clipInput = QStringLiteral("C:\\Rec\\%1.mpg").arg(clip.baseName);
    const QString clipOutput = QStringLiteral("C:\\Rec\\%1.wmv").arg(clip.baseName);
    // A kill can land before or after the program patches the session, so both the shipped pair
    // and the clip's pair pass. A mix of the two fails.
    const bool old = input == shippedInput && output == shippedOutput;
    const bool patched = input == clipInput && output == clipOutput;
    report.check(old || patched, QStringLiteral("the session file names %1 and %2").arg(input, output));
    // The shipped text, rebuilt with the paths found here, must equal the file exactly, so any
    // edit outside the two paths fails.
    report.check(*text == withPaths(*shipped, input, output),
                 QStringLiteral("the session file differs from the shipped one beyond its paths"));
}

} // namespace

void InvariantReport::check(bool holds, const QString& violation)
{
    ++checks;
    if (!holds)
        violations.append(violation);
}

QStringList visibleFiles(const QString& nativeFolder, const QString& pattern)
{
    return QDir(nativeFolder).entryList({pattern}, QDir::Files);
}

bool isCompleteOutput(const QString& nativePath, double seconds)
{
    // An empty or missing file is incomplete without being probed.
    if (QFileInfo(nativePath).size() == 0)
        return false;
    // A probe that throws counts as incomplete instead of ending the test.
    try {
        const ProbedFile probed = probeMedia(nativePath);
        if (probed.streams.empty())
            return false;
        for (const ProbedStream& stream : probed.streams) {
            if (std::abs(stream.seconds - seconds) > kDurationTolerance)
                return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void checkFolder(const ProgramFolder& folder, const WatchedClip& clip, InvariantReport& report)
{
    report.check(folder.settingsText() == clip.settingsText, QStringLiteral("the settings file changed"));
    checkSession(folder, clip, report);

    const QString rec = folder.native(QStringLiteral("c/Rec"));
    for (const QString& name : visibleFiles(rec, QStringLiteral("*.wmv"))) {
        const QString path = rec + u'/' + name;
        // A zero-byte output passes this check. Any other output must probe complete at the clip's
        // length.
        report.check(QFileInfo(path).size() == 0 || isCompleteOutput(path, clip.seconds),
                     QStringLiteral("the output %1 is incomplete").arg(name));
    }
    const QStringList destinations{folder.native(QStringLiteral("d")), folder.native(QStringLiteral("c/Copies"))};
    for (const QString& destination : destinations) {
        for (const QString& name : visibleFiles(destination, QStringLiteral("*.wmv"))) {
            const QByteArray copy = contents(destination + u'/' + name);
            // An empty copy fails even when its output is empty too.
            report.check(!copy.isEmpty() && copy == contents(rec + u'/' + name),
                         QStringLiteral("the copy %1/%2 differs from its output").arg(destination, name));
        }
    }

    const QString output = QStringLiteral("%1/%2.wmv").arg(rec, clip.baseName);
    // The remaining checks apply only once the source is gone. From then on, the output must be
    // complete and present in every destination that was switched on.
    if (!QFile::exists(QStringLiteral("%1/%2.mpg").arg(rec, clip.baseName))) {
        const QByteArray converted = contents(output);
        auto copiedTo = [&](const QString& destination) {
            return contents(QStringLiteral("%1/%2.wmv").arg(destination, clip.baseName)) == converted;
        };
        report.check(isCompleteOutput(output, clip.seconds) && (!clip.toCard || copiedTo(destinations[0]))
                         && (!clip.toLocalFolder || copiedTo(destinations[1])),
                     QStringLiteral("the source was deleted before its output was complete everywhere"));
    }
}

} // namespace tapemill::test
