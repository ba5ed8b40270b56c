/*
 * Ends the program through the window, then throws so that the caller's work unwinds if the window
 * returns.
 */
#include "ProgramEnd.h"

#include "MainWindowView.h"

namespace tapemill {

void EndProgram(MainWindowView& view, int exitCode)
{
    view.endProgram(exitCode);
    throw ProgramEnded{exitCode};
}

} // namespace tapemill
