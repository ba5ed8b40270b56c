#pragma once

namespace tapemill {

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

// Ends the program: unwinds to the start-up step, tick or command that led
// here, which then lets the window end the process.
[[noreturn]] void EndProgram(int exitCode);

} // namespace tapemill
