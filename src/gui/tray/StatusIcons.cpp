#include "StatusIcons.h"

#include "tray/SvgPicture.h"

#include <QPixmap>
#include <array>

namespace tapemill {

namespace {

struct IconDesign {
    const char* file;
    QRgb fill;
};

IconDesign designOf(int iconId)
{
    switch (iconId) {
    case icon::kIdle: return {":/icons/idle.svg", qRgb(0, 0, 255)};
    case icon::kBusy: return {":/icons/busy.svg", qRgb(255, 255, 0)};
    case icon::kTransfer: return {":/icons/transfer.svg", qRgb(255, 0, 0)};
    default: return {":/icons/stopped.svg", qRgb(255, 255, 255)};
    }
}

// Tray hosts ask for 16 to 48 pixels, twice that on a high-resolution
// screen; the largest are for the window switcher.
constexpr std::array kIconSizes{16, 22, 24, 32, 44, 48, 64, 96, 128};

} // namespace

QImage statusIconImage(int iconId, int size)
{
    return renderSvg(QString::fromLatin1(designOf(iconId).file), size);
}

QIcon statusIcon(int iconId)
{
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(statusIconImage(iconId, size)));
    return icon;
}

QRgb statusIconFill(int iconId)
{
    return designOf(iconId).fill;
}

QIcon programIcon()
{
    return statusIcon(icon::kIdle);
}

} // namespace tapemill
