#include "ExpectedSize.h"

#include "Catalogue.h"
#include "Error.h"
#include "session/SessionFile.h"

#include <cmath>
#include <limits>

namespace tapemill {

namespace {

const QString kBitrateMark = QStringLiteral("bitrate=\"");

bool fitsInt32(double value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

// A number rounded to the nearest whole one, halves to the even one; 0 for
// anything else.
qint32 bitrateValue(const QString& text)
{
    bool numeric = false;
    const double value = text.trimmed().toDouble(&numeric);
    if (!numeric || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    return fitsInt32(rounded) ? static_cast<qint32>(rounded) : 0;
}

// The value of the next bitrate attribute at or after `from`; `from` moves to
// its closing quote. Nothing when the mark or the closing quote is missing.
std::optional<qint32> nextBitrate(const QString& text, qsizetype& from)
{
    const qsizetype mark = text.indexOf(kBitrateMark, from);
    if (mark < 0)
        return std::nullopt;
    const qsizetype begin = mark + kBitrateMark.size();
    const qsizetype end = text.indexOf(u'"', begin);
    if (end < 0)
        return std::nullopt;
    from = end;
    return bitrateValue(text.mid(begin, end - begin));
}

} // namespace

SessionBitrates FindBitrates(const QString& sessionText)
{
    SessionBitrates rates;
    qsizetype from = 0;
    const auto audio = nextBitrate(sessionText, from);
    if (!audio)
        return rates;
    rates.audio = *audio;
    rates.video = nextBitrate(sessionText, from).value_or(0);
    return rates;
}

qint32 MegabytesPerHour(qint32 videoBitrate, qint32 audioBitrate)
{
    const qint64 sum = qint64(videoBitrate) + audioBitrate;
    if (!fitsInt32(double(sum)))
        return 0;
    const double megabytes = std::floor(((double(sum) / 1000 - 169.05 + 9) * 438.316731 + 73419) / 1024 + 0.5);
    return fitsInt32(megabytes) ? static_cast<qint32>(megabytes) : 0;
}

QString ExpectedSizeText(const Files& files, const QString& sessionFile)
{
    const QString dash = QStringLiteral("-");
    if (sessionFile.isEmpty())
        return GetRcText(MessageId::ExpectedSize, {dash, dash, dash});
    SessionBitrates rates;
    try {
        rates = FindBitrates(ReadSessionText(files, sessionFile));
    } catch (const Error&) {
        // An unreadable file shows zero bitrates.
    }
    return GetRcText(MessageId::ExpectedSize, {QString::number(rates.video), QString::number(rates.audio),
                                            QString::number(MegabytesPerHour(rates.video, rates.audio))});
}

} // namespace tapemill
