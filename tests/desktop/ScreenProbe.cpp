// Looks at the X display for the desktop checks:
//   tapemill_screen_probe grab FILE            saves a picture of the screen
//   tapemill_screen_probe find RRGGBB [X Y W H] prints "x y count": the centre
//       of the pixels of that colour (in the area, if given) and their number;
//       "0 0 0" when there are none.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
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
    qint64 sumX = 0;
    qint64 sumY = 0;
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != colour)
                continue;
            sumX += x;
            sumY += y;
            ++count;
        }
    }
    std::printf("%lld %lld %lld\n", count ? sumX / count : 0LL, count ? sumY / count : 0LL,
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
