/*
 * Sums counts per kind text in a QMap and writes them as one line with the most frequent first.
 * Only the first six kinds are named; the rest fold into one count.
 */
#include "KindCount.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace tapemill {

namespace {

// Enough to name what went wrong; the rest of a flood is counted.
constexpr int kKindsNamed = 6;

} // namespace

void KindCount::add(const QString& kind, qint64 times)
{
    // operator[] starts a new kind at zero, so repeated kinds accumulate.
    m_counts[kind] += times;
}

qint64 KindCount::total() const
{
    qint64 total = 0;
    for (const qint64 count : m_counts)
        total += count;
    return total;
}

QString KindCount::summary() const
{
    std::vector<std::pair<QString, qint64>> kinds;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        kinds.emplace_back(it.key(), it.value());
    // stable_sort keeps QMap's key order among equal counts, so ties are listed alphabetically.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    qint64 others = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i < kKindsNamed)
            parts << (kinds[i].second == 1 ? QStringLiteral("%1 (once)").arg(kinds[i].first)
                                           : QStringLiteral("%1 (%2 times)").arg(kinds[i].first).arg(kinds[i].second));
        else
            others += kinds[i].second;
    }
    // For example, eight kinds counted 9, 8, 7, 6, 5, 4, 3 and 2 name the first six and end with
    // "5 more of 2 other kinds".
    if (others > 0)
        parts << QStringLiteral("%1 more of %2 other kinds").arg(others).arg(kinds.size() - kKindsNamed);
    return parts.join(QStringLiteral("; "));
}

} // namespace tapemill
