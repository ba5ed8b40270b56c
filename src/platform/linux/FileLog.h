#pragma once

#include "Log.h"

#include <QString>
#include <ostream>

namespace tapemill {

// The log as the file Tapemill.log in the program's folder, each line behind
// its date and time. A file grown past the bound is kept as Tapemill.log.1
// and a new one begun, so that the log never fills a disk. In console mode
// each line goes to standard error as well, where journald keeps it.
class FileLog : public Log {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    FileLog(const QString& programFolderNative, std::ostream* echo);
    void write(const QString& line) override;

    static QString fileName() { return QStringLiteral("Tapemill.log"); }

private:
    void rotateIfFull();

    QString m_path;
    std::ostream* m_echo;
};

} // namespace tapemill
