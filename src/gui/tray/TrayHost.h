#pragma once

#include "StatusSink.h"

#include <QString>

namespace tapemill {

// What the status display changes: the main window's caption and icon, the
// tray icon and the window's visibility. The window and the console each
// provide one.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual void setCaption(const QString& caption) = 0;
    // Makes the status icon the window's icon and repaints the window.
    virtual void setWindowIcon(StatusIcon iconId) = 0;
    virtual void trayAdd(StatusIcon iconId, const QString& tip) = 0;
    virtual void trayModify(StatusIcon iconId, const QString& tip) = 0;
    // The tip has changed only in its second line, how far a conversion is.
    virtual void showProgress(StatusIcon iconId, const QString& tip, const QString& progress) = 0;
    virtual void trayDelete() = 0;
    virtual void hideWindow() = 0;
};

} // namespace tapemill
