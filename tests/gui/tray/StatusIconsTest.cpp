#include "tray/StatusIcons.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(StatusIcons, FramedSquaresInTheSixteenColourPalette)
{
    const QRgb white = qRgb(255, 255, 255);
    const struct {
        int id;
        QRgb centre;
    } cases[] = {{icon::kIdle, qRgb(0, 0, 255)},
                 {icon::kBusy, qRgb(255, 255, 0)},
                 {icon::kTransfer, qRgb(255, 0, 0)},
                 {icon::kStopped, white}};
    for (const auto& c : cases) {
        const QImage image = statusIconImage(c.id);
        ASSERT_EQ(image.size(), QSize(16, 16)) << c.id;
        EXPECT_EQ(image.colorCount(), 16) << c.id;
        EXPECT_FALSE(image.hasAlphaChannel()) << c.id;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
                EXPECT_EQ(image.pixel(x, y), frame ? white : c.centre) << c.id << " at " << x << "," << y;
            }
        }
    }
}

TEST(StatusIcons, TheProgramIconIsTheIdleIcon)
{
    EXPECT_EQ(programIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
              statusIconImage(icon::kIdle).convertToFormat(QImage::Format_RGB32));
}
