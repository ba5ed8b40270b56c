#pragma once

#include <QMap>
#include <QString>

namespace tapemill {

// Occurrences counted by kind, so that a conversion sums up its damage in
// one line instead of a line for each damaged packet.
class KindCount {
public:
    void add(const QString& kind, qint64 times = 1);
    qint64 total() const;
    bool isEmpty() const { return m_counts.isEmpty(); }
    // "first kind (30 times); second kind (once)", the most frequent first;
    // kinds past the first few only counted.
    QString summary() const;

private:
    QMap<QString, qint64> m_counts;
};

} // namespace tapemill
