#include "StatusIcons.h"

#include <QList>
#include <QPixmap>

namespace tapemill {

namespace {

constexpr int kSize = 16;

// The standard 16-colour palette, in its usual order.
const QList<QRgb>& sixteenColours()
{
    static const QList<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return palette;
}

constexpr uint kRed = 9;
constexpr uint kYellow = 11;
constexpr uint kBlue = 12;
constexpr uint kWhite = 15;

uint centreColour(int iconId)
{
    switch (iconId) {
    case icon::kIdle:
        return kBlue;
    case icon::kBusy:
        return kYellow;
    case icon::kTransfer:
        return kRed;
    default:
        return kWhite;
    }
}

} // namespace

QImage statusIconImage(int iconId)
{
    QImage image(kSize, kSize, QImage::Format_Indexed8);
    image.setColorTable(sixteenColours());
    image.fill(kWhite);
    const uint centre = centreColour(iconId);
    for (int y = 1; y < kSize - 1; ++y) {
        for (int x = 1; x < kSize - 1; ++x)
            image.setPixel(x, y, centre);
    }
    return image;
}

QIcon statusIcon(int iconId)
{
    return QIcon(QPixmap::fromImage(statusIconImage(iconId)));
}

QIcon programIcon()
{
    return statusIcon(icon::kIdle);
}

} // namespace tapemill
