#pragma once

#include <functional>

namespace tapemill {

// How a view ends the process; tests pass one that records the call.
using ProcessExit = std::function<void(int exitCode)>;

// Flushes the standard streams and ends the process at once as
// endProcessFromAnyThread does, without unwinding and without running
// destructors or the window's closing steps.
[[noreturn]] void exitProcessNow(int exitCode);

// Removes the part files the process made and ends it at once; for a
// thread that may not touch the standard streams.
[[noreturn]] void endProcessFromAnyThread(int exitCode);

} // namespace tapemill
