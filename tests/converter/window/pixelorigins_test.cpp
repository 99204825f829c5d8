#include "converter/window/pixelorigins.h"

#include <gtest/gtest.h>

namespace {

using converter::PixelOrigins;
using Kind = PixelOrigins::Origin::Kind;

converter::PaintRecord paint(int bitmap, QRect painted, QPoint from, int line)
{
    return {bitmap, painted, from, QStringLiteral("main.bmp"),
            {line, QStringLiteral("Z%1,...").arg(bitmap)}};
}

// Shrinking drops what falls outside; growing again brings background, never
// the pixels that were dropped.
TEST(PixelOriginsTest, ResizeKeepsTheCommonPartAndGainsBackground)
{
    PixelOrigins origins({{10, 10}});
    origins.beginRun("a.imp", "Alpha");
    origins.painted(paint(0, {0, 0, 10, 10}, {3, 4}, 1));
    origins.resized({0, {4, 10}, {2, "W0,4"}});
    origins.resized({0, {4, 3}, {2, "W0,4,3"}});
    origins.resized({0, {8, 8}, {3, "W0,8,8"}});
    origins.endRun();
    EXPECT_EQ(origins.size(0), QSize(8, 8));
    EXPECT_EQ(origins.at(0, {3, 2})->kind, Kind::Painted);
    EXPECT_EQ(origins.at(0, {3, 2})->filePixel, QPoint(6, 6));
    EXPECT_EQ(origins.at(0, {4, 2})->kind, Kind::Gained);
    EXPECT_EQ(origins.at(0, {3, 3})->kind, Kind::Gained);
    EXPECT_EQ(origins.at(0, {3, 3})->place.line, 3);
    EXPECT_FALSE(origins.at(0, {8, 0}));
    EXPECT_FALSE(origins.at(1, {0, 0})); // not followed
    // Records of bitmaps not followed change nothing.
    origins.painted(paint(1, {0, 0, 5, 5}, {0, 0}, 4));
    EXPECT_EQ(origins.size(1), QSize());
}

// Origins that no pixel names any more are dropped, within a run as well as
// between runs, so that a window converting skin after skin stays small.
TEST(PixelOriginsTest, KeepsOnlyOriginsThePixelsName)
{
    PixelOrigins origins({{100, 100}, {50, 50}});
    for (int run = 0; run < 50; ++run) {
        origins.beginRun("a.imp", QStringLiteral("Skin %1").arg(run));
        for (int line = 1; line <= 1000; ++line)
            origins.painted(paint(line % 2, {line % 40, line % 30, 10, 10}, {0, 0}, line));
        origins.endRun();
    }
    EXPECT_LE(origins.originCount(), 2000u);
    // Still right after all that dropping: the last paint over 48,38 of bitmap 1
    // was line 959 (the last odd line at 39,29).
    const auto last = origins.at(1, {39 + 9, 29 + 9});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->place.line, 959);
    EXPECT_EQ(last->skin, "Skin 49");
    EXPECT_FALSE(last->earlierRun);

    origins.beginRun("b.imp", "Other");
    for (int i = 0; i < 100000; ++i)
        origins.painted(paint(0, {5, 5, 1, 1}, {i % 7, 0}, i + 1));
    EXPECT_LE(origins.originCount(), 2 * 2000u + 4096u + 1u);
    EXPECT_EQ(origins.at(0, {5, 5})->place.line, 100000);
    EXPECT_EQ(origins.at(0, {5, 5})->filePixel, QPoint(99999 % 7, 0));
    EXPECT_EQ(origins.at(0, {40, 30})->kind, Kind::Painted);
    EXPECT_TRUE(origins.at(0, {40, 30})->earlierRun);
    EXPECT_EQ(origins.at(0, {90, 90})->kind, Kind::Start);
}

// What runs before the last one painted or gave as a picture, and still shows,
// is counted by the skins of those runs in the order they ran; the background a
// W added is not. A reset leaves every bitmap at its start size, all
// background.
TEST(PixelOriginsTest, CountsWhatEarlierRunsLeftUntilReset)
{
    PixelOrigins origins({{20, 10}, {8, 8}});
    origins.beginRun("a.imp", "60.wsz");
    origins.painted(paint(0, {0, 0, 4, 3}, {0, 0}, 1)); // 12 pixels
    origins.resized({0, {30, 10}, {2, "W0,30,10"}});
    origins.endRun();
    EXPECT_TRUE(origins.leftovers(0).empty()); // the last run's own

    origins.beginRun("b.imp", "Beta");
    origins.pictureAssigned({1, {8, 8}, "main.bmp", {1, "R1,main.bmp"}}); // 64 pixels
    origins.painted(paint(0, {2, 0, 4, 3}, {0, 0}, 2)); // covers 6 of a's 12
    origins.endRun();
    origins.beginRun("c.imp", "60.wsz");
    origins.painted(paint(1, {0, 0, 1, 8}, {0, 0}, 1)); // covers 8 of b's 64
    origins.painted(paint(0, {10, 0, 1, 1}, {0, 0}, 2));
    origins.endRun();

    const auto bitmap0 = origins.leftovers(0);
    ASSERT_EQ(bitmap0.size(), 2u);
    EXPECT_EQ(bitmap0[0].skin, "60.wsz");
    EXPECT_EQ(bitmap0[0].pixels, 6);
    EXPECT_EQ(bitmap0[1].skin, "Beta");
    EXPECT_EQ(bitmap0[1].pixels, 12);
    const auto bitmap1 = origins.leftovers(1);
    ASSERT_EQ(bitmap1.size(), 1u);
    EXPECT_EQ(bitmap1[0].skin, "Beta");
    EXPECT_EQ(bitmap1[0].pixels, 56);
    EXPECT_TRUE(origins.leftovers(2).empty());

    origins.reset();
    EXPECT_EQ(origins.size(0), QSize(20, 10));
    EXPECT_EQ(origins.size(1), QSize(8, 8));
    EXPECT_EQ(origins.at(0, {0, 0})->kind, Kind::Start);
    EXPECT_EQ(origins.at(1, {7, 7})->kind, Kind::Start);
    EXPECT_TRUE(origins.leftovers(0).empty());
    EXPECT_EQ(origins.originCount(), 0u);
}

} // namespace
