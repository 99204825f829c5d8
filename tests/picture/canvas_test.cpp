/*
 * Checks how a canvas turns fractional numbers into pixels, which sizes it accepts, and how it
 * clips a painted rectangle against both source and target. Most tests start from a solid red
 * canvas and use pattern images whose pixels can be recomputed from their position, so a shifted
 * copy or a stray write is visible. Refused calls return false and leave the canvas unchanged,
 * whereas a paint that clips to nothing still succeeds. The table of paint cases checks all 64
 * pixels of its canvas in each case.
 */
#include "picture/canvas.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using picture::Canvas;
using picture::Picture;

namespace {

// One colour in the two types needed: QColor for the canvas background, QRgb for comparing pixels.
const QColor kRed(255, 0, 0);
const QRgb kRedPixel = qRgb(255, 0, 0);

// Halves move away from zero on both sides, so -2.5 gives -3, not -2. Values too large for a pixel
// count, infinities and NaN have no result at all, which callers must handle before using the
// number.
TEST(ToPixels, RoundsHalvesAwayFromZeroAndRefusesAbsurdValues)
{
    EXPECT_EQ(picture::toPixels(2.5), 3);
    EXPECT_EQ(picture::toPixels(-2.5), -3);
    EXPECT_EQ(picture::toPixels(2.4999), 2);
    EXPECT_EQ(picture::toPixels(0.0), 0);
    EXPECT_EQ(picture::toPixels(1e300), std::nullopt);
    EXPECT_EQ(picture::toPixels(-1e300), std::nullopt);
    EXPECT_EQ(picture::toPixels(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(picture::toPixels(std::nan("")), std::nullopt);
}

TEST(CanvasSize, ResizeKeepsOverlapAndFillsGainWithBackground)
{
    Canvas canvas({4, 4}, kRed);
    ASSERT_TRUE(canvas.setPicture(Picture(patternImage(4, 4, 5))));
    // Columns 4 and 5 are gained and show red. The height below drops row 3, so that row is lost
    // for good and comes back as background when the canvas grows to 4 again.
    ASSERT_TRUE(canvas.setWidth(6));
    ASSERT_TRUE(canvas.setHeight(2.5)); // rounds to 3
    EXPECT_EQ(canvas.size(), QSize(6, 3));
    EXPECT_EQ(canvas.image().pixel(3, 2), patternPixel(3, 2, 5));
    EXPECT_EQ(canvas.image().pixel(4, 0), kRedPixel);
    EXPECT_EQ(canvas.image().pixel(5, 2), kRedPixel);
    // Growing back shows background where the shrink cut the content off.
    ASSERT_TRUE(canvas.setHeight(4));
    EXPECT_EQ(canvas.image().pixel(0, 3), kRedPixel);
    // The picture is what was assigned, not what the canvas now shows.
    EXPECT_EQ(canvas.picture().size(), QSize(4, 4));
}

TEST(CanvasSize, SidesOutsideTheLimitFailAndChangeNothing)
{
    Canvas canvas({10, 20}, kRed);
    // The limits of 1 and 16384 apply after rounding: 0.4 becomes 0 and 16384.5 becomes 16385, so
    // both fail, while 0.5 becomes 1 and passes.
    for (double bad : {0.0, 0.4, -5.0, 16384.5, 16385.0, 1e12, std::nan("")}) {
        EXPECT_FALSE(canvas.setWidth(bad)) << bad;
        EXPECT_FALSE(canvas.setHeight(bad)) << bad;
    }
    EXPECT_EQ(canvas.size(), QSize(10, 20));
    EXPECT_TRUE(canvas.setWidth(0.5)); // rounds to 1
    EXPECT_TRUE(canvas.setHeight(16384));
    EXPECT_EQ(canvas.size(), QSize(1, 16384));
}

TEST(CanvasSize, PixelsPastTheBudgetFailAsASideOutsideTheLimitDoes)
{
    // The budget is the one that bounds a loaded picture: 256 MiB of 32-bit pixels.
    EXPECT_EQ(picture::sizeProblem({8192, 8192}), picture::SizeProblem::None);
    // 16384 x 4096 and 8192 x 8192 are both 67,108,864 pixels, which at 4 bytes each is exactly
    // 256 MiB. One more row goes over.
    EXPECT_EQ(picture::sizeProblem({16384, 4096}), picture::SizeProblem::None);
    EXPECT_EQ(picture::sizeProblem({16384, 4097}), picture::SizeProblem::OverBudget);
    // 16385 x 1 is far below the budget, and so is 0 x 16384; each is still reported for its side,
    // not for its area.
    EXPECT_EQ(picture::sizeProblem({16385, 1}), picture::SizeProblem::SideOutOfRange);
    EXPECT_EQ(picture::sizeProblem({0, 16384}), picture::SizeProblem::SideOutOfRange);

    // 4097 is a valid side by itself. It fails here only because the other side is already 16384,
    // so each setter has to check the product and not just its own value.
    Canvas canvas({16384, 2}, kRed);
    EXPECT_FALSE(canvas.setHeight(4097));
    EXPECT_FALSE(canvas.setHeight(16384));
    EXPECT_EQ(canvas.size(), QSize(16384, 2));
    Canvas tall({2, 16384}, kRed);
    EXPECT_FALSE(tall.setWidth(4097));
    EXPECT_TRUE(tall.setWidth(3));
    EXPECT_EQ(tall.size(), QSize(3, 16384));
}

TEST(CanvasPaintPlan, SaysWhatWasPaintedAfterClipping)
{
    Canvas canvas({10, 10}, kRed);
    const Picture source(patternImage(8, 6, 3));
    picture::PaintPlan plan;
    // The numbers are target x and y, width and height, then source x and y, the reverse of the
    // order in an import file's Z line.
    ASSERT_TRUE(canvas.paint(source, -2, 7, 5, 5, 4, 3, &plan));
    EXPECT_EQ(plan.source, QRect(4, 3, 5, 5));
    EXPECT_EQ(plan.target, QRect(-2, 7, 5, 5));
    // Source rows 3..5 and columns 4..7 exist; they land at columns -2..1 and rows
    // 7..9, of which columns 0..1 lie on the canvas.
    EXPECT_EQ(plan.painted, QRect(0, 7, 2, 3));
    // The first two columns fall left of the canvas, so reading starts at source column 4 + 2 = 6.
    EXPECT_EQ(plan.from, QPoint(6, 3));
    EXPECT_EQ(canvas.image().pixel(0, 7), patternPixel(6, 3, 3));
    // Source position (50, 50) lies outside the 8 x 6 picture. The call still returns true, and
    // the empty rectangle is the only sign that nothing was painted.
    ASSERT_TRUE(canvas.paint(source, 0, 0, 3, 3, 50, 50, &plan));
    EXPECT_TRUE(plan.painted.isEmpty());
}

// A resize to the same size must not repaint or lose content, so the whole image is compared.
TEST(CanvasSize, SettingTheCurrentSizeChangesNothing)
{
    Canvas canvas({4, 4}, kRed);
    canvas.setPicture(Picture(patternImage(4, 4, 1)));
    const QImage before = canvas.image();
    EXPECT_TRUE(canvas.setWidth(4));
    EXPECT_TRUE(canvas.setHeight(4));
    EXPECT_EQ(canvas.image(), before);
}

TEST(CanvasPicture, TakesThePictureSizeAndRefusesEmpty)
{
    Canvas canvas({275, 116}, kRed);
    // An empty picture is refused before anything changes: neither the size nor the stored picture
    // is touched.
    EXPECT_FALSE(canvas.setPicture(Picture()));
    EXPECT_EQ(canvas.size(), QSize(275, 116));
    EXPECT_TRUE(canvas.picture().isNull());
    ASSERT_TRUE(canvas.setPicture(Picture(patternImage(9, 3, 2))));
    EXPECT_EQ(canvas.size(), QSize(9, 3));
    EXPECT_EQ(canvas.image(), patternImage(9, 3, 2));
}

// One row of the table below. The expected rectangle is in canvas coordinates, after rounding and
// clipping.
struct PaintCase
{
    const char *name;
    double dx, dy, w, h, sx, sy;
    QRect painted; // the part of the 8 x 8 canvas that must show the source
};

// Lets GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
void PrintTo(const PaintCase &c, std::ostream *out)
{
    *out << c.name;
}

class CanvasPaint : public ::testing::TestWithParam<PaintCase>
{
};

// Paints a 6 x 5 source into an 8 x 8 red canvas and checks every pixel: inside the
// expected rectangle it must be the source pixel shifted by (sx - dx, sy - dy),
// outside it untouched red.
TEST_P(CanvasPaint, CopiesOnlyWhatLiesInsideSourceAndTarget)
{
    const PaintCase c = GetParam();
    Canvas canvas({8, 8}, kRed);
    const Picture source(patternImage(6, 5, 4));
    EXPECT_TRUE(canvas.paint(source, c.dx, c.dy, c.w, c.h, c.sx, c.sy));
    // Each number is rounded before subtracting, as the canvas does. For FractionsRound, sx 0.4
    // and dx 0.5 give 0 - 1 = -1; rounding the difference of -0.1 would give 0 and look one column
    // off.
    const int shiftX = int(std::round(c.sx)) - int(std::round(c.dx));
    const int shiftY = int(std::round(c.sy)) - int(std::round(c.dy));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const QRgb expected = c.painted.contains(x, y)
                                      ? patternPixel(x + shiftX, y + shiftY, 4)
                                      : kRedPixel;
            ASSERT_EQ(canvas.image().pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

// Two cases worked out: RunsOffTheSource starts at (3, 2) in the 6 x 5 source, leaving 3 columns
// and 3 rows of the 10 x 10 asked for. StartsLeftOfTheSource asks for columns from -2 and rows
// from -1; those do not exist, so the target begins at (2, 1), not at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasPaint,
    ::testing::Values(
        PaintCase{"Inside", 1, 2, 3, 2, 2, 1, QRect(1, 2, 3, 2)},
        PaintCase{"WholeSourceAtOrigin", 0, 0, 6, 5, 0, 0, QRect(0, 0, 6, 5)},
        PaintCase{"RunsOffTheSource", 0, 0, 10, 10, 3, 2, QRect(0, 0, 3, 3)},
        PaintCase{"StartsLeftOfTheSource", 0, 0, 4, 4, -2, -1, QRect(2, 1, 2, 3)},
        PaintCase{"RunsOffTheTarget", 5, 6, 6, 5, 0, 0, QRect(5, 6, 3, 2)},
        PaintCase{"NegativeDestination", -2, -3, 6, 5, 0, 0, QRect(0, 0, 4, 2)},
        PaintCase{"FractionsRound", 0.5, 1.4, 2.5, 1.5, 0.4, 0.5, QRect(1, 1, 3, 2)},
        PaintCase{"NegativeWidthPaintsNothing", 1, 1, -3, 2, 0, 0, QRect()},
        PaintCase{"NegativeHeightPaintsNothing", 1, 1, 3, -2, 0, 0, QRect()},
        PaintCase{"SourceEntirelyOutside", 0, 0, 3, 3, 100, 100, QRect()},
        PaintCase{"TargetEntirelyMissed", 20, 20, 3, 3, 0, 0, QRect()}),
    [](const auto &info) { return std::string(info.param.name); });

// Unlike a rectangle that misses, an empty source or a number that has no pixel value makes the
// call fail. One absurd number among valid ones is enough, whether it is a size or a source
// position.
TEST(CanvasPaintFailure, EmptySourceOrAbsurdNumbersPaintNothing)
{
    Canvas canvas({4, 4}, kRed);
    const QImage before = canvas.image();
    EXPECT_FALSE(canvas.paint(Picture(), 0, 0, 4, 4, 0, 0));
    EXPECT_FALSE(canvas.paint(Picture(patternImage(4, 4, 1)), 0, 0, 1e300, 4, 0, 0));
    EXPECT_FALSE(canvas.paint(Picture(patternImage(4, 4, 1)), 0, 0, 4, 4, -1e300, 0));
    EXPECT_EQ(canvas.image(), before);
}

} // namespace
