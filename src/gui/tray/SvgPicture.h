#pragma once

#include <QImage>
#include <QString>

namespace tapemill {

// The SVG picture in that file (a resource such as ":/icons/idle.svg")
// drawn into size x size pixels, transparent where it draws nothing; a null
// image when the file holds no picture.
QImage renderSvg(const QString& file, int size);

} // namespace tapemill
