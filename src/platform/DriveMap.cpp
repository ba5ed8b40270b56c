/*
 * Turns toNative's empty answer into a thrown tapemill::Error that names the unmapped Windows
 * path.
 */
#include "DriveMap.h"

#include "Error.h"

namespace tapemill {

QString DriveMap::requireNative(const QString& windowsPath) const
{
    const std::optional<QString> native = toNative(windowsPath);
    if (!native)
        throw Error(QStringLiteral("No drive holds the path %1").arg(windowsPath));
    return *native;
}

} // namespace tapemill
