#pragma once

#include <QString>

namespace tapemill {

// Hands addresses and folders to the user's desktop, never through a shell.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void openUrl(const QString& address) = 0;
    virtual void openFolder(const QString& nativeFolder) = 0;
};

} // namespace tapemill
