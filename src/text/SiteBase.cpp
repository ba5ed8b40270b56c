#include "SiteBase.h"

#include "Catalogue.h"

namespace tapemill {

QString GetSiteBase()
{
    // Plain constants: the addresses are public, so there is nothing to hide.
    return GetTargetPlatform() == kEditionJapanese ? QStringLiteral("https://tapemill.example.org/ja/")
                                                   : QStringLiteral("https://tapemill.example.org/en/");
}

} // namespace tapemill
