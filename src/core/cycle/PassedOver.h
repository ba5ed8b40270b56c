#pragma once

#include "Log.h"

#include <QHash>
#include <QString>

namespace tapemill {

// Files the program leaves alone, each said once in the log with its reason
// for as long as the program runs (or until the reason changes).
class PassedOver {
public:
    void note(Log& log, const QString& path, const QString& reason)
    {
        const auto known = m_reasons.constFind(path);
        if (known != m_reasons.constEnd() && *known == reason)
            return;
        m_reasons.insert(path, reason);
        log.write(QStringLiteral("Passed over %1: %2.").arg(path, reason));
    }
    bool contains(const QString& path) const { return m_reasons.contains(path); }

private:
    QHash<QString, QString> m_reasons;
};

} // namespace tapemill
