#pragma once

#include "MessageBoxes.h"
#include "Registry.h"

#include <QString>

namespace tapemill {

// Makes sure the encoder may use the MPEG Layer-3 codec: true when the value
// exists or the user agreed and it was added. Otherwise false, with the
// message to show the user in `message`.
bool EnsureMp3CodecEntry(Registry& registry, MessageBoxes& boxes, QString& message);

} // namespace tapemill
