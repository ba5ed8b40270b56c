#pragma once

#include "Desktop.h"

namespace tapemill {

// The user's desktop through QDesktopServices: addresses and folders are
// handed over as URLs, so no text of them is ever read by a shell.
class QtDesktop : public Desktop {
public:
    void openUrl(const QString& address) override;
    void openFolder(const QString& nativeFolder) override;
};

} // namespace tapemill
