#pragma once

namespace tapemill {

class MainWindowView;

// Exit statuses of the program.
namespace exitcode {
constexpr int kNormal = 0;
constexpr int kFailure = 1;       // the encoder is missing, the target drive is full
constexpr int kNeedsAnswer = 2;   // a console run that needs a dialog's answer
} // namespace exitcode

// Unwinds whatever the program was doing once it has ended. It deliberately
// does not derive from std::exception, so that no failure handler of the
// program's own catches it.
struct ProgramEnded {
    int exitCode;
};

// Ends the program at once through the window, which ends the process; where
// the window returns (tests), the caller's work is unwound instead.
[[noreturn]] void EndProgram(MainWindowView& view, int exitCode);

} // namespace tapemill
