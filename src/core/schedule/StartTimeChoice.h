#pragma once

#include <QtGlobal>

namespace tapemill {

// How the start-time dialog was left, and the start it gives the main window.
struct StartTimeChoice {
    enum class Kind { Run, RunNow, Exit };
    Kind kind = Kind::Exit;
    qint16 StartHH = 0;     // 0 to 23 after Run, 99 after Run Now
    qint16 StartMM = 0;     // 0 to 59 after Run, 99 after Run Now
    qint32 MinutesLeft = 0; // 1 to 1439 after Run, 0 after Run Now
};

} // namespace tapemill
