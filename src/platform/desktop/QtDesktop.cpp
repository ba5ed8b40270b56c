#include "QtDesktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace tapemill {

void QtDesktop::openUrl(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address));
}

void QtDesktop::openFolder(const QString& nativeFolder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(nativeFolder));
}

} // namespace tapemill
