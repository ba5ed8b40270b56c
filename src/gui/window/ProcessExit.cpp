#include "ProcessExit.h"

#include "PartFileRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tapemill {

void exitProcessNow(int exitCode)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    endProcessFromAnyThread(exitCode);
}

void endProcessFromAnyThread(int exitCode)
{
    // Half-written outputs and copies go with the program; a writer still at
    // work ends with the process.
    PartFileRegistry::process().removeAllAndClose();
    // Ending may be asked for deep inside a conversion that lets window
    // messages run; std::exit would run static destructors under the live
    // application object.
    std::_Exit(exitCode);
}

} // namespace tapemill
