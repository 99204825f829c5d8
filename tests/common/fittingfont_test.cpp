#include "common/widgets/fittingfont.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

qreal widest(const QFont &font, const QStringList &texts)
{
    qreal width = 0;
    for (const QString &text : texts)
        width = std::max(width, QFontMetricsF(font).horizontalAdvance(text));
    return width;
}

TEST(FittingFont, ShrinksOnlyAsFarAsTheTextsNeed)
{
    QFont font;
    font.setPointSizeF(10);
    const QStringList texts = {"Save Path:", "Skin Name:"};
    const qreal natural = widest(font, texts);

    // Room enough: the font as it was.
    EXPECT_EQ(common::fittingFont(font, texts, int(natural) + 2).pointSizeF(), 10);

    // Two thirds of the room: smaller, fitting, and not much smaller than needed.
    const int room = int(natural * 2 / 3);
    const QFont fitted = common::fittingFont(font, texts, room);
    EXPECT_LT(fitted.pointSizeF(), 10);
    EXPECT_LE(widest(fitted, texts), room);
    QFont larger = fitted;
    larger.setPointSizeF(fitted.pointSizeF() + 1.5);
    EXPECT_GT(widest(larger, texts), room);
    EXPECT_EQ(fitted.family(), font.family());

    // No room at all: the smallest size, and no endless loop.
    EXPECT_EQ(common::fittingFont(font, texts, 1, 6).pointSizeF(), 6);
}

TEST(FittingFont, FontsSizedInPixelsToo)
{
    QFont font;
    font.setPixelSize(20);
    const QStringList texts = {"Selected Skin  (Double-click image to edit in MS Paint)"};
    const int room = int(widest(font, texts) / 2);
    const QFont fitted = common::fittingFont(font, texts, room, 8);
    EXPECT_LT(fitted.pixelSize(), 20);
    EXPECT_GE(fitted.pixelSize(), 8);
    EXPECT_LE(widest(fitted, texts), room);
}

} // namespace
