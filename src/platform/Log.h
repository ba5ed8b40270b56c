#pragma once

#include <QString>

namespace tapemill {

// The program's log: one line for each outcome a user may want to find
// later (a conversion and its result, a failure and its reason, a copy, a
// source deleted or kept, a file passed over).
class Log {
public:
    virtual ~Log() = default;
    virtual void write(const QString& line) = 0;
};

} // namespace tapemill
