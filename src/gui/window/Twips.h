#pragma once

#include <cmath>

namespace tapemill {

// Twips are 1/1440 inch; the window's places and sizes are given in them.
inline int twipsToPixels(int twips, int dotsPerInch)
{
    return static_cast<int>(std::lround(twips * static_cast<double>(dotsPerInch) / 1440.0));
}

} // namespace tapemill
