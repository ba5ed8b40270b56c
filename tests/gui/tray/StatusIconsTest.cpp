#include "tray/StatusIcons.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

using namespace tapemill;

namespace {

const int kStates[] = {icon::kIdle, icon::kBusy, icon::kTransfer, icon::kStopped};

// The icon as a panel of that colour shows it, in grey.
QImage greyOnPanel(int iconId, QColor panel)
{
    QImage shown(16, 16, QImage::Format_RGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, statusIconImage(iconId));
    return shown.convertToFormat(QImage::Format_Grayscale8);
}

int pixelsApart(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64 ? 1 : 0;
    }
    return count;
}

} // namespace

// The desktop checks and users tell the states by these colours: most of each
// icon is the pure colour, the same at every size.
TEST(StatusIcons, EachStateIsFilledWithItsPureColour)
{
    const struct {
        int id;
        QRgb fill;
    } cases[] = {{icon::kIdle, qRgb(0, 0, 255)},
                 {icon::kBusy, qRgb(255, 255, 0)},
                 {icon::kTransfer, qRgb(255, 0, 0)},
                 {icon::kStopped, qRgb(255, 255, 255)},
                 {0, qRgb(255, 255, 255)}};
    for (const auto& c : cases) {
        EXPECT_EQ(statusIconFill(c.id), c.fill) << c.id;
        for (const int size : {16, 22, 32}) {
            const QImage image = statusIconImage(c.id, size);
            ASSERT_EQ(image.size(), QSize(size, size)) << c.id;
            std::map<QRgb, int> counts;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (qAlpha(image.pixel(x, y)) == 255)
                        ++counts[image.pixel(x, y)];
                }
            }
            const auto most = std::max_element(counts.begin(), counts.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            ASSERT_NE(most, counts.end()) << c.id;
            EXPECT_EQ(most->first, c.fill) << c.id << " at " << size;
            EXPECT_GE(most->second, size * size / 5) << c.id << " at " << size;
        }
    }
}

// A dark edge keeps the white icon on a light panel and the yellow one on a
// white panel.
TEST(StatusIcons, TheShapeHasAnOutlineDarkerThanItsFill)
{
    for (const int id : kStates) {
        const QImage image = statusIconImage(id);
        int x = 0;
        while (x < 8 && qAlpha(image.pixel(x, 8)) < 128)
            ++x;
        const QRgb edge = image.pixel(x, 8);
        EXPECT_LT(qGray(edge) * 255 / std::max(qAlpha(edge), 1), qGray(statusIconFill(id))) << id;
    }
}

// Without colour (grey panels, colour-blind users) the states still differ
// by shape and glyph, on a light panel and on a dark one.
TEST(StatusIcons, TheStatesDifferInGrey)
{
    for (const QColor panel : {QColor(0xf0, 0xf0, 0xf0), QColor(0x2b, 0x2b, 0x2b)}) {
        for (const int a : kStates) {
            for (const int b : kStates) {
                if (a >= b)
                    continue;
                EXPECT_GE(pixelsApart(greyOnPanel(a, panel), greyOnPanel(b, panel)), 24)
                    << a << " and " << b << " on " << panel.name().toStdString();
            }
        }
    }
}

// On a screen with twice the pixels the tray gets the icon drawn at that size,
// not the small one enlarged.
TEST(StatusIcons, SharpAtTwiceThePixels)
{
    for (const int id : kStates) {
        for (const int size : {16, 22, 24, 32}) {
            const QImage shown = statusIcon(id).pixmap(QSize(size, size), 2.0).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                      statusIconImage(id, 2 * size).convertToFormat(QImage::Format_ARGB32))
                << id << " at " << size;
        }
    }
}

TEST(StatusIcons, TheProgramIconIsTheIdleIcon)
{
    EXPECT_EQ(programIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              statusIconImage(icon::kIdle).convertToFormat(QImage::Format_ARGB32));
}
