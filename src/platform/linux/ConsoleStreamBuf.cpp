#include "ConsoleStreamBuf.h"

#include "ConsoleWriter.h"

#include <utility>

namespace tapemill {

ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
}

std::streamsize ConsoleStreamBuf::xsputn(const char* text, std::streamsize count)
{
    for (std::streamsize i = 0; i < count; ++i) {
        m_line.append(text[i]);
        if (text[i] == '\n')
            m_writer.write(std::exchange(m_line, {}));
    }
    return count;
}

int ConsoleStreamBuf::sync()
{
    if (!m_line.isEmpty())
        m_writer.write(std::exchange(m_line, {}));
    return 0;
}

} // namespace tapemill
