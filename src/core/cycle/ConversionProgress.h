#pragma once

#include "Encoder.h"

#include <QDateTime>
#include <QString>

namespace tapemill {

// How far a conversion is, for the user ("42% · 3:10 left"), and whether the
// encoder still moves on at all.
class ConversionProgress {
public:
    // No new picture for this long: the encoder is taken to hang.
    static constexpr int kStallSeconds = 60;

    explicit ConversionProgress(const QDateTime& started);

    // Takes in the encoder's figures at that moment.
    void update(const EncoderProgress& progress, const QDateTime& now);
    // The line to show; empty while the input's length is unknown.
    QString text() const;
    bool stalled(const QDateTime& now) const { return m_lastMove.secsTo(now) >= kStallSeconds; }
    // How much of the input was converted: where the encoder got to, or the
    // input's length where it tells no position.
    double convertedSeconds() const
    {
        return m_latest.positionSeconds > 0 ? m_latest.positionSeconds : m_latest.durationSeconds;
    }
    double elapsedSeconds() const { return m_started.msecsTo(m_now) / 1000.0; }

private:
    QDateTime m_started;
    QDateTime m_now;
    QDateTime m_lastMove;
    EncoderProgress m_latest;
};

} // namespace tapemill
