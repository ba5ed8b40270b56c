/*
 * Routes std::cout, std::cerr and Qt's log messages into two ConsoleWriter objects, one for
 * standard output and one for standard error, and writes out what they hold back with a timer on
 * the event loop. A writer reports a backlog through a callback that may run on any thread, so
 * starting the timer is queued to the timer's thread. The timer stops itself once both backlogs
 * are empty, and the destructor puts each redirection back.
 */
#include "ConsoleOutput.h"

#include <iostream>
#include <unistd.h>

namespace tapemill {

namespace {

// The message handler reads this pointer. It is set before the handler is installed and cleared
// only after the former handler is back.
ConsoleWriter* g_messages = nullptr;

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Each Qt message becomes one formatted line in the local 8-bit encoding on standard error.
    g_messages->write(qFormatLogMessage(type, context, message).toLocal8Bit() + '\n');
}

} // namespace

ConsoleOutput::ConsoleOutput()
    : m_output(STDOUT_FILENO),
      m_errors(STDERR_FILENO),
      m_outputBuffer(m_output),
      m_errorsBuffer(m_errors),
      m_formerOutput(std::cout.rdbuf(&m_outputBuffer)),
      m_formerErrors(std::cerr.rdbuf(&m_errorsBuffer))
{
    g_messages = &m_errors;
    m_formerMessages = qInstallMessageHandler(writeMessage);
    // Drains only while text waits: an idle program is not woken for it.
    m_drain.setInterval(kDrainMs);
    QObject::connect(&m_drain, &QTimer::timeout, [this] {
        m_output.drain();
        m_errors.drain();
        if (m_output.backlog() == 0 && m_errors.backlog() == 0)
            m_drain.stop();
    });
    // Writes come from any thread; the timer is started on its own.
    const auto startDraining = [this] {
        QMetaObject::invokeMethod(
            &m_drain,
            [this] {
                if (!m_drain.isActive())
                    m_drain.start();
            },
            Qt::QueuedConnection);
    };
    m_output.setOnBacklog(startDraining);
    m_errors.setOnBacklog(startDraining);
}

ConsoleOutput::~ConsoleOutput()
{
    // The backlog callbacks are cleared first, so no further start can be queued for this object
    // while it is torn down.
    m_output.setOnBacklog({});
    m_errors.setOnBacklog({});
    qInstallMessageHandler(m_formerMessages);
    g_messages = nullptr;
    // The flush happens while the streams still point at the ConsoleStreamBuf objects, so their
    // text reaches the writers before the former buffers return.
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(m_formerOutput);
    std::cerr.rdbuf(m_formerErrors);
}

void ConsoleOutput::reportGone(const std::function<void(const QString& line)>& note)
{
    m_output.setOnGone([note] { note(QStringLiteral("Standard output went away; the program goes on without it.")); });
    m_errors.setOnGone([note] { note(QStringLiteral("Standard error went away; the program goes on without it.")); });
}

} // namespace tapemill
