/*
 * Renders an SVG file into a square image with QSvgRenderer.
 */
#include "SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tapemill {

QImage renderSvg(const QString& file, int size)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so areas the SVG leaves undrawn must be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace tapemill
