#pragma once

#include "Log.h"

namespace tapemill {

// A log that keeps nothing, where no outcome is worth keeping.
class NullLog : public Log {
public:
    void write(const QString&) override {}
};

} // namespace tapemill
