/*
 * Derives each movie file's output name and recognizes outputs of WMV sources, so that the listing
 * never takes those outputs as sources.
 */
#include "OutputNaming.h"

#include "WinPath.h"

namespace tapemill {

QString GetWMVFileName(const QString& sPath, int nExtIndex)
{
    const qsizetype dot = sPath.lastIndexOf(u'.');
    if (dot < 0)
        return sPath;
    // With choice 0, C:\rec\a.mpg gives C:\rec\a.wmv; with choice 4, a.wmv gives a_PPC.wmv and
    // does not replace its own source.
    const QStringView suffix = nExtIndex == kWmvExtensionChoice ? u"_PPC.wmv" : u".wmv";
    QString output;
    output.reserve(dot + suffix.size());
    return output.append(QStringView(sPath).left(dot)).append(suffix);
}

QString FixDriveRoot(const QString& path)
{
    return path.endsWith(u':') ? path + u'\\' : path;
}

bool IsOutputOfWmvSource(const QString& name)
{
    return winpath::endsWithIgnoringCase(name, u"_PPC.WMV");
}

} // namespace tapemill
