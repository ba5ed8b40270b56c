/*
 * Builds a movie file's output name, recognises outputs named after WMV sources, and gives a bare
 * drive letter its root backslash.
 */
#include "OutputNaming.h"

namespace tapemill {

// Example: "D:\tv\show.mpg" gives "D:\tv\show.wmv", or "D:\tv\show_PPC.wmv" when the extension
// choice is 4; a path with no dot is returned unchanged.
QString GetWMVFileName(const QString& sPath, const QString& sExtIndex)
{
    const qsizetype dot = sPath.lastIndexOf(u'.');
    if (dot < 0)
        return sPath;
    const QString base = sPath.left(dot);
    if (sExtIndex.trimmed().toInt() == 4)
        return base + QStringLiteral("_PPC.wmv");
    return base + QStringLiteral(".wmv");
}

QString FixDriveRoot(const QString& path)
{
    return path.endsWith(u':') ? path + u'\\' : path;
}

bool IsOutputOfWmvSource(const QString& name)
{
    return name.toUpper().endsWith(QStringLiteral("_PPC.WMV"));
}

} // namespace tapemill
