#include "StatusIcons.h"

#include "tray/SvgPicture.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <array>

namespace tapemill {

namespace {

struct IconDesign {
    const char* file;
    QRgb fill;
};

IconDesign designOf(StatusIcon iconId)
{
    switch (iconId) {
    case StatusIcon::Idle: return {":/icons/idle.svg", qRgb(0, 0, 255)};
    case StatusIcon::Busy: return {":/icons/busy.svg", qRgb(255, 255, 0)};
    case StatusIcon::Transfer: return {":/icons/transfer.svg", qRgb(255, 0, 0)};
    case StatusIcon::Attention: return {":/icons/attention.svg", qRgb(255, 128, 0)};
    case StatusIcon::Stopped: break;
    }
    return {":/icons/stopped.svg", qRgb(255, 255, 255)};
}

// Tray hosts ask for 16 to 48 pixels, twice that on a high-resolution
// screen; the largest are for the window switcher.
constexpr std::array kIconSizes{16, 22, 24, 32, 44, 48, 64, 96, 128};

} // namespace

QImage statusIconImage(StatusIcon iconId, int size)
{
    return renderSvg(QString::fromLatin1(designOf(iconId).file), size);
}

QIcon statusIcon(StatusIcon iconId)
{
    // Each picture is drawn once: the tray and the window ask again on every
    // change of status. Images, unlike pixmaps, may outlive the application.
    static QHash<StatusIcon, QList<QImage>> drawn;
    auto images = drawn.find(iconId);
    if (images == drawn.end()) {
        QList<QImage> sizes;
        for (const int size : kIconSizes)
            sizes.append(statusIconImage(iconId, size));
        images = drawn.insert(iconId, sizes);
    }
    QIcon icon;
    for (const QImage& image : *images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QRgb statusIconFill(StatusIcon iconId)
{
    return designOf(iconId).fill;
}

QIcon programIcon()
{
    return statusIcon(StatusIcon::Idle);
}

} // namespace tapemill
