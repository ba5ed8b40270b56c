#pragma once

#include <functional>

namespace tapemill {

// How a view ends the process; tests pass one that records the call.
using ProcessExit = std::function<void(int exitCode)>;

// Flushes the standard streams and ends the process at once, without
// unwinding and without running destructors or the window's closing steps.
[[noreturn]] void exitProcessNow(int exitCode);

} // namespace tapemill
