#pragma once

#include <QByteArray>
#include <streambuf>

namespace tapemill {

class ConsoleWriter;

// A stream buffer that hands a console writer whole lines, and on a flush
// what there is of the current one, so that std::ostream output never waits
// for the console. For one thread at a time, like any stream.
class ConsoleStreamBuf : public std::streambuf {
public:
    explicit ConsoleStreamBuf(ConsoleWriter& writer) : m_writer(writer) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    ConsoleWriter& m_writer;
    QByteArray m_line;
};

} // namespace tapemill
