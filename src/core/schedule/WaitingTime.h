#pragma once

#include <QString>
#include <QTime>
#include <optional>

namespace tapemill {

// The waiting time until a start time entered as hour and minute. Hours 24
// to 47 stand for the next day's hour h - 24; the hours of the wait are taken
// modulo 24, so a wait of a whole day or more loses its whole days.
struct WaitingTime {
    qint32 nWaitMinutes = -1; // 0 to 1439; -1 when the entry is not valid
    QString sWaitHours = QStringLiteral("-");
    QString sWaitMinutes = QStringLiteral("-");

    bool isValid() const { return nWaitMinutes >= 0; }
};

// The number in a time field: one or more digits 0 to 9 and nothing else.
// Text that reached the field without the key filter (pasted) and holds
// anything else counts as an empty field.
std::optional<int> TimeFieldNumber(const QString& text);

// The wait from `now` (seconds ignored) to the entered hour and minute; not
// valid for an empty field, an hour of 48 or more, or a minute of 60 or more.
WaitingTime ComputeWaitingTime(const QString& hourText, const QString& minuteText, const QTime& now);

} // namespace tapemill
