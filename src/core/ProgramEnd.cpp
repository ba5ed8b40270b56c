/*
 * Throws ProgramEnded with the exit code for MainController::run to catch.
 */
#include "ProgramEnd.h"

namespace tapemill {

void EndProgram(int exitCode)
{
    throw ProgramEnded{exitCode};
}

} // namespace tapemill
