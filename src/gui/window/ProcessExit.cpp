#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tapemill {

void exitProcessNow(int exitCode)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Ending may be asked for deep inside a conversion that lets window
    // messages run; std::exit would run static destructors under the live
    // application object.
    std::_Exit(exitCode);
}

} // namespace tapemill
