#pragma once

#include "ConsoleStreamBuf.h"
#include "ConsoleWriter.h"

#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <streambuf>

namespace tapemill {

// Standard output and standard error of the program without windows, each
// through a ConsoleWriter, so that a console that does not take its text
// (a pager left unread, a full pipe) never stops the work. While the object
// lives, std::cout, std::cerr and Qt's messages go there, and what waited
// is written out as soon as the streams take it.
class ConsoleOutput {
public:
    static constexpr int kDrainMs = 200;

    // After the application object, whose event loop writes out what waited.
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    ConsoleWriter& errors() { return m_errors; }
    // Says once of each stream that went away what went: the line is given
    // to `note` (the log).
    void reportGone(const std::function<void(const QString& line)>& note);

private:
    ConsoleWriter m_output;
    ConsoleWriter m_errors;
    ConsoleStreamBuf m_outputBuffer;
    ConsoleStreamBuf m_errorsBuffer;
    std::streambuf* m_formerOutput;
    std::streambuf* m_formerErrors;
    QtMessageHandler m_formerMessages;
    QTimer m_drain;
};

} // namespace tapemill
