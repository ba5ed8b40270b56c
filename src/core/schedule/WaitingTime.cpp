/*
 * Parses the start-time fields and works out the wait from now, both as minutes and as the hour
 * and minute texts to show.
 */
#include "WaitingTime.h"

namespace tapemill {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kHourLimit = 48;
constexpr int kMinuteLimit = 60;

} // namespace

std::optional<int> TimeFieldNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Two digits at most, so the value stays below 100.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

WaitingTime ComputeWaitingTime(const QString& hourText, const QString& minuteText, const QTime& now)
{
    // The fields hold at most two characters, so the numbers stay small.
    const auto hour = TimeFieldNumber(hourText.right(2));
    const auto minute = TimeFieldNumber(minuteText.right(2));
    if (!hour || !minute || *hour >= kHourLimit || *minute >= kMinuteLimit)
        return {};

    const int start = *hour * 60 + *minute;
    const int current = now.hour() * 60 + now.minute();
    // For a start of 01:30 (90) at 23:00 (1380), the wait is 90 + 1440 - 1380 = 150, which is 2 h
    // 30 min. For an hour of 30 (1800) at 05:00 (300), the wait is 1500, and 25 hours modulo 24
    // gives 1 h 0 min.
    const int difference = start < current ? start + kMinutesPerDay - current : start - current;

    WaitingTime wait;
    const int hours = (difference / 60) % 24;
    const int minutes = difference % 60;
    wait.sWaitHours = QString::number(hours);
    wait.sWaitMinutes = QString::number(minutes);
    wait.nWaitMinutes = hours * 60 + minutes;
    return wait;
}

} // namespace tapemill
