#include "tray/StatusIcons.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tapemill;

namespace {

const StatusIcon kStates[] = {StatusIcon::Idle, StatusIcon::Busy, StatusIcon::Transfer, StatusIcon::Stopped, StatusIcon::Attention};

// The icon as a panel of that colour shows it, in grey.
QImage greyOnPanel(StatusIcon iconId, QColor panel)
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

// Relative luminance (WCAG) of an sRGB colour, and of the grey a grey screen
// or a grey-scale conversion gives it.
double linear(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double colourLuminance(QRgb c)
{
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double greyLuminance(QRgb c)
{
    return linear(qGray(c));
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// How many pixels of the shape's inside, deeper than `depth` from its edge,
// can be reached from the picture's border without crossing a pixel that
// stands at least 3:1 from the panel: none when such pixels ring the shape.
// Also gives the size of that inside, so that an empty one shows.
std::pair<int, int> insideReachedThroughThePanel(StatusIcon iconId, int size, QColor panel,
                                                 const std::function<double(QRgb)>& luminance)
{
    const QImage icon = statusIconImage(iconId, size);
    QImage shown(size, size, QImage::Format_RGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, icon);
    const double panelLuminance = luminance(panel.rgb());
    const auto at = [size](int x, int y) { return y * size + x; };
    const auto inPicture = [size](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size; };

    std::vector<bool> standsOut(size * size);
    std::vector<bool> shape(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            standsOut[at(x, y)] = contrast(luminance(shown.pixel(x, y)), panelLuminance) >= 3.0;
            shape[at(x, y)] = qAlpha(icon.pixel(x, y)) >= 128;
        }
    }
    const int depth = size / 8;
    const auto inside = [&](int x, int y) {
        for (int dy = -depth; dy <= depth; ++dy) {
            for (int dx = -depth; dx <= depth; ++dx) {
                if (!inPicture(x + dx, y + dy) || !shape[at(x + dx, y + dy)])
                    return false;
            }
        }
        return true;
    };

    std::vector<bool> reached(size * size);
    std::vector<std::pair<int, int>> next;
    for (int i = 0; i < size; ++i) {
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, size - 1}, std::pair{0, i}, std::pair{size - 1, i}})
            next.emplace_back(x, y);
    }
    while (!next.empty()) {
        const auto [x, y] = next.back();
        next.pop_back();
        if (!inPicture(x, y) || reached[at(x, y)] || standsOut[at(x, y)])
            continue;
        reached[at(x, y)] = true;
        next.insert(next.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    int insidePixels = 0;
    int reachedInside = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (inside(x, y)) {
                ++insidePixels;
                reachedInside += reached[at(x, y)] ? 1 : 0;
            }
        }
    }
    return {reachedInside, insidePixels};
}

} // namespace

// The desktop checks and users tell the states by these colours: most of each
// icon is the pure colour, the same at every size.
TEST(StatusIcons, EachStateIsFilledWithItsPureColour)
{
    const struct {
        StatusIcon id;
        QRgb fill;
    } cases[] = {{StatusIcon::Idle, qRgb(0, 0, 255)},        {StatusIcon::Busy, qRgb(255, 255, 0)},
                 {StatusIcon::Transfer, qRgb(255, 0, 0)},    {StatusIcon::Stopped, qRgb(255, 255, 255)},
                 {StatusIcon::Attention, qRgb(255, 128, 0)}};
    for (const auto& c : cases) {
        EXPECT_EQ(statusIconFill(c.id), c.fill) << int(c.id);
        for (const int size : {16, 22, 32}) {
            const QImage image = statusIconImage(c.id, size);
            ASSERT_EQ(image.size(), QSize(size, size)) << int(c.id);
            std::map<QRgb, int> counts;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (qAlpha(image.pixel(x, y)) == 255)
                        ++counts[image.pixel(x, y)];
                }
            }
            const auto most = std::max_element(counts.begin(), counts.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            ASSERT_NE(most, counts.end()) << int(c.id);
            EXPECT_EQ(most->first, c.fill) << int(c.id) << " at " << size;
            EXPECT_GE(most->second, size * size / 5) << int(c.id) << " at " << size;
        }
    }
}

// A dark edge keeps the white icon on a light panel and the yellow one on a
// white panel.
TEST(StatusIcons, TheShapeHasAnOutlineDarkerThanItsFill)
{
    for (const StatusIcon id : kStates) {
        const QImage image = statusIconImage(id);
        int x = 0;
        while (x < 8 && qAlpha(image.pixel(x, 8)) < 128)
            ++x;
        const QRgb edge = image.pixel(x, 8);
        EXPECT_LT(qGray(edge) * 255 / std::max(qAlpha(edge), 1), qGray(statusIconFill(id))) << int(id);
    }
}

// Without colour (grey panels, colour-blind users) the states still differ
// by shape and glyph, on a light panel and on a dark one.
TEST(StatusIcons, TheStatesDifferInGrey)
{
    for (const QColor panel : {QColor(0xf0, 0xf0, 0xf0), QColor(0x2b, 0x2b, 0x2b)}) {
        for (const StatusIcon a : kStates) {
            for (const StatusIcon b : kStates) {
                if (a >= b)
                    continue;
                EXPECT_GE(pixelsApart(greyOnPanel(a, panel), greyOnPanel(b, panel)), 24)
                    << int(a) << " and " << int(b) << " on " << panel.name().toStdString();
            }
        }
    }
}

// Each shape reads on a dark panel and on a light one, in colour and in grey:
// pixels that stand at least 3:1 from the panel ring it, no deeper inside
// than an outline's width.
TEST(StatusIcons, TheShapeStandsOutOnDarkAndLightPanels)
{
    const struct {
        const char* name;
        std::function<double(QRgb)> luminance;
    } views[] = {{"in colour", colourLuminance}, {"in grey", greyLuminance}};
    for (const QColor panel : {QColor(0x2b, 0x2b, 0x2b), QColor(0xf0, 0xf0, 0xf0)}) {
        for (const auto& view : views) {
            for (const StatusIcon id : kStates) {
                for (const int size : {16, 22, 32}) {
                    const auto [reached, inside] = insideReachedThroughThePanel(id, size, panel, view.luminance);
                    EXPECT_GT(inside, size) << int(id) << " at " << size;
                    EXPECT_EQ(reached, 0)
                        << int(id) << " at " << size << " on " << panel.name().toStdString() << " " << view.name;
                }
            }
        }
    }
}

// On a screen with twice the pixels the tray gets the icon drawn at that size,
// not the small one enlarged.
TEST(StatusIcons, SharpAtTwiceThePixels)
{
    for (const StatusIcon id : kStates) {
        for (const int size : {16, 22, 24, 32}) {
            const QImage shown = statusIcon(id).pixmap(QSize(size, size), 2.0).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                      statusIconImage(id, 2 * size).convertToFormat(QImage::Format_ARGB32))
                << int(id) << " at " << size;
        }
    }
}

TEST(StatusIcons, TheProgramIconIsTheIdleIcon)
{
    EXPECT_EQ(programIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              statusIconImage(StatusIcon::Idle).convertToFormat(QImage::Format_ARGB32));
}
