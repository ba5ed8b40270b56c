#pragma once

#include "Log.h"

#include <QString>
#include <mutex>

namespace tapemill {

class ConsoleWriter;

// The log as the file Tapemill.log in the program's folder, each line behind
// its date and time. A file grown past the bound is kept as Tapemill.log.1
// and a new one begun, so that the log never fills a disk. In console mode
// each line goes to standard error as well, where journald keeps it.
// Lines may come from any thread.
class FileLog : public Log {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    FileLog(const QString& programFolderNative, ConsoleWriter* echo);
    void write(const QString& line) override;

    static QString fileName() { return QStringLiteral("Tapemill.log"); }

private:
    void appendToFile(const QByteArray& text);
    void rotateIfFull();

    QString m_path;
    ConsoleWriter* m_echo;
    std::mutex m_mutex;
};

} // namespace tapemill
