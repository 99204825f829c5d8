// The budget of pixels that claims share: who waits for room and who never
// does, and what a canvas holds of its claim as it changes.

#include "picture/canvas.h"
#include "picture/pixelbudget.h"
#include "support/budgetwatch.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using picture::Canvas;
using picture::PixelBudget;
using picture::PixelClaim;
using Usage = PixelBudget::Usage;

namespace {

TEST(PixelBudget, WhatFitsAndWhatTheOldestClaimAsksForComeAtOnce)
{
    PixelBudget budget(100);
    {
        PixelClaim older(budget);
        PixelClaim younger(budget);
        older.grow(70);
        younger.grow(30); // up to the budget exactly
        EXPECT_EQ(budget.usage().held, 100);
        older.grow(500); // past it: the oldest never waits
        EXPECT_EQ(older.held(), 570);
        EXPECT_EQ(budget.usage().holding, 2);
        older.shrink(570);
        EXPECT_EQ(budget.usage().holding, 1);
        EXPECT_EQ(budget.usage().held, 30);
    }
    // Closed claims give back what they still held.
    const Usage after = budget.usage();
    EXPECT_EQ(after.held, 0);
    EXPECT_EQ(after.holding, 0);
    EXPECT_EQ(after.peak, 600);

    // A claim alone goes past the budget.
    PixelClaim alone(budget);
    alone.grow(1000);
    EXPECT_EQ(budget.usage().held, 1000);
}

// A younger claim one pixel past the budget waits, while the oldest still gets
// whatever it asks for; it goes on once the room is given back, or once it is
// the oldest left, then whatever it asks for.
TEST(PixelBudget, AYoungerClaimPastTheBudgetWaitsForRoomOrToBeTheOldest)
{
    enum class Release { OlderShrinks, OlderCloses };
    for (const Release release : {Release::OlderShrinks, Release::OlderCloses}) {
        SCOPED_TRACE(int(release));
        PixelBudget budget(100);
        BudgetWatch watch(budget);
        std::optional<PixelClaim> older(std::in_place, budget);
        PixelClaim younger(budget);
        older->grow(70);
        younger.grow(30);
        std::atomic<bool> grown = false;
        std::thread waiting([&] {
            younger.grow(1);
            grown = true;
        });
        EXPECT_TRUE(watch.await([](const Usage &u) { return u.waiting == 1; }));
        EXPECT_FALSE(grown);
        older->grow(200); // the oldest does not wait behind the younger
        EXPECT_EQ(older->held(), 270);
        older->shrink(200);
        EXPECT_FALSE(grown);
        if (release == Release::OlderShrinks)
            older->shrink(1);
        else
            older.reset();
        waiting.join();
        EXPECT_TRUE(grown);
        EXPECT_EQ(younger.held(), 31);
        EXPECT_EQ(budget.usage().waiting, 0);
        EXPECT_EQ(budget.usage().held, release == Release::OlderShrinks ? 100 : 31);
        if (release == Release::OlderCloses) {
            younger.grow(1000); // the oldest now
            EXPECT_EQ(budget.usage().held, 1031);
        }
    }
}

// What a canvas holds of its claim after each change, and the most it held
// during it: both the old and the new content while it resizes, its picture
// once, and a copy of the picture of its own once it is painted on.
TEST(CanvasClaim, HoldsTheContentAndThePictureAndBothSidesOfAChange)
{
    PixelBudget budget(1 << 30);
    BudgetWatch watch(budget);
    PixelClaim claim(budget);
    std::optional<Canvas> canvas(std::in_place, QSize(10, 10), Qt::red);
    const picture::Picture picture(patternImage(6, 5, 1));
    struct Step
    {
        const char *name;
        std::function<void()> change;
        qint64 held;
        qint64 most;
    };
    const std::vector<Step> steps = {
        {"claimed", [&] { canvas->setClaim(&claim); }, 100, 100},
        {"wider", [&] { EXPECT_TRUE(canvas->setWidth(20)); }, 200, 300},
        {"same size", [&] { EXPECT_TRUE(canvas->setWidth(20)); }, 200, 200},
        {"refused size", [&] { EXPECT_FALSE(canvas->setHeight(0)); }, 200, 200},
        {"picture", [&] { EXPECT_TRUE(canvas->setPicture(picture)); }, 30, 230},
        {"painted on", [&] { EXPECT_TRUE(canvas->paint(picture, 1, 1, 2, 2, 0, 0)); }, 60, 60},
        {"painted again", [&] { EXPECT_TRUE(canvas->paint(picture, 0, 0, 2, 2, 0, 0)); }, 60, 60},
        {"taller", [&] { EXPECT_TRUE(canvas->setHeight(10)); }, 90, 120},
        {"copied", [&] { Canvas copy(*canvas); }, 90, 180},
        {"assigned", [&] { *canvas = Canvas({3, 3}, Qt::blue); }, 9, 90},
        {"unclaimed",
         [&] {
             canvas->setClaim(nullptr);
             EXPECT_EQ(canvas->pixelsHeld(), 9); // still counted
         },
         0, 9},
        {"claimed again", [&] { canvas->setClaim(&claim); }, 9, 9},
        {"gone", [&] { canvas.reset(); }, 0, 9},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        watch.restart();
        step.change();
        EXPECT_EQ(claim.held(), step.held);
        EXPECT_EQ(watch.mostHeld(), step.most);
        if (canvas && step.held > 0) {
            EXPECT_EQ(canvas->pixelsHeld(), step.held);
        }
    }
}

} // namespace
