/*
 * Tracks one conversion for display: the start time, the latest encoder figures, the latest update
 * time and the last time the position moved on. text turns the share done into a percent and, once
 * enough time has passed, a time left found by scaling the elapsed time by the share still to do.
 */
#include "ConversionProgress.h"

#include "Catalogue.h"

#include <algorithm>

namespace tapemill {

namespace {

// A guess of the time left only once there is something to go by.
constexpr double kMinimumShareForEstimate = 0.01;
constexpr qint64 kMinimumElapsedMsForEstimate = 2000;

} // namespace

ConversionProgress::ConversionProgress(const QDateTime& started)
    : m_started(started), m_now(started), m_lastMove(started)
{
}

void ConversionProgress::update(const EncoderProgress& progress, const QDateTime& now)
{
    // Only a strictly later position counts as moving, so a position that stays put leads to
    // stalled() after kStallSeconds.
    if (progress.positionSeconds > m_latest.positionSeconds)
        m_lastMove = now;
    m_latest = progress;
    m_now = now;
}

QString ConversionProgress::text() const
{
    if (m_latest.durationSeconds <= 0)
        return {};
    // The clamp keeps a position past the reported length at 100%.
    const double share = std::clamp(m_latest.positionSeconds / m_latest.durationSeconds, 0.0, 1.0);
    // The percent is cut down, not rounded: 99.9% shows as 99.
    const QString percent = QString::number(int(share * 100));
    const qint64 elapsedMs = m_started.msecsTo(m_now);
    // Below 1% or 2 s, an estimate would swing wildly, so only the percent is shown.
    if (share < kMinimumShareForEstimate || elapsedMs < kMinimumElapsedMsForEstimate)
        return GetRcText(MessageId::Progress, {percent});
    // For 60000 ms elapsed at a share of 0.25: 60000 × 0.75 / 0.25 / 1000 = 180 s, shown as
    // "3:00".
    const qint64 secondsLeft = qint64(double(elapsedMs) * (1 - share) / share / 1000);
    const QString left = QStringLiteral("%1:%2").arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QChar(u'0'));
    return GetRcText(MessageId::ProgressWithTimeLeft, {percent, left});
}

} // namespace tapemill
