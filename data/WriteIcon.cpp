// Writes the program's icon for the desktop as PNG files in the layout of an
// icon theme: <folder>/<N>x<N>/apps/<name>.png for each size N given, drawn
// from the SVG picture <name>.svg.
#include "tray/SvgPicture.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::cerr << "usage: tapemill_write_icon <picture.svg> <folder> <size>...\n";
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QFileInfo(picture).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QImage image = tapemill::renderSvg(picture, size);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (image.isNull() || !QDir().mkpath(apps) || !image.save(apps + u'/' + name + QStringLiteral(".png"))) {
            std::cerr << "tapemill_write_icon: cannot write " << name.toStdString() << " at " << size << " pixels\n";
            return 1;
        }
    }
    return 0;
}
