#pragma once

#include "WindowSystem.h"

namespace tapemill {

// Presses OK on the recording application's reservation-manager dialog when
// it is open. Never reports anything.
void DismissRecorderDialog(WindowSystem& windows);

} // namespace tapemill
