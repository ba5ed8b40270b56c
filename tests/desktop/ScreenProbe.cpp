// Looks at the X display for the desktop checks:
//   tapemill_screen_probe grab FILE            saves a picture of the screen
//   tapemill_screen_probe find RRGGBB [X Y W H] prints "x y count": the centre
//       and the number of pixels of the largest connected patch of that colour
//       (in the area, if given), such as the fill of a status icon; "0 0 0"
//       when there is none.

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Patch {
    qint64 sumX = 0;
    qint64 sumY = 0;
    qint64 count = 0;
};

// The pixels of the colour in the area that connect to start, each marked in
// seen so that it is counted once.
Patch flood(const QImage& image, const QRect& area, QRgb colour, QPoint start, QList<bool>& seen)
{
    const auto visited = [&](QPoint p) -> bool& { return seen[qsizetype(p.y()) * image.width() + p.x()]; };
    Patch patch;
    QList<QPoint> pending{start};
    visited(start) = true;
    while (!pending.isEmpty()) {
        const QPoint p = pending.takeLast();
        patch.sumX += p.x();
        patch.sumY += p.y();
        ++patch.count;
        for (const QPoint next : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
            if (area.contains(next) && !visited(next) && image.pixel(next) == colour) {
                visited(next) = true;
                pending.append(next);
            }
        }
    }
    return patch;
}

int find(const QStringList& arguments)
{
    bool ok = false;
    const QRgb colour = qRgb(0, 0, 0) | arguments.value(2).toUInt(&ok, 16);
    if (!ok)
        return 2;
    const QImage image = screenImage();
    QRect area = image.rect();
    if (arguments.size() == 7)
        area = QRect(arguments[3].toInt(), arguments[4].toInt(), arguments[5].toInt(), arguments[6].toInt())
                   .intersected(image.rect());
    QList<bool> seen(qsizetype(image.width()) * image.height(), false);
    Patch largest;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen[qsizetype(y) * image.width() + x] || image.pixel(x, y) != colour)
                continue;
            const Patch patch = flood(image, area, colour, QPoint(x, y), seen);
            if (patch.count > largest.count)
                largest = patch;
        }
    }
    const qint64 count = largest.count;
    std::printf("%lld %lld %lld\n", count ? largest.sumX / count : 0LL, count ? largest.sumY / count : 0LL,
                static_cast<long long>(count));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("grab") && arguments.size() == 3)
        return screenImage().save(arguments[2]) ? 0 : 1;
    if (command == QLatin1String("find") && (arguments.size() == 3 || arguments.size() == 7))
        return find(arguments);
    std::fprintf(stderr, "usage: %s grab FILE | find RRGGBB [X Y W H]\n", argv[0]);
    return 2;
}
