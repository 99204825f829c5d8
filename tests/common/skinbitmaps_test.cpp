/*
 * Checks that looking up a bitmap name gives its position in the name table, and that a set of
 * rows keyed by those names passes only when complete. The lookup runs over the whole name table,
 * then over near misses. The completeness check runs over altered copies of what everyName()
 * builds, and once more at compile time.
 */
#include "common/skinbitmaps.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using common::holdsEachBitmapOnce;
using common::kSkinBitmapNames;
using common::skinBitmapIndex;

// The check is handed this local type, so it reads the key from the `bitmap` member; null there
// marks a row of no name.
struct Row
{
    const char *bitmap;
};

// A table keyed by every bitmap name, in the table's order, and `unnamed` rows
// of no name after them.
std::vector<Row> everyName(std::size_t unnamed = 0)
{
    std::vector<Row> rows;
    for (const char *name : kSkinBitmapNames)
        rows.push_back({name});
    rows.insert(rows.end(), unnamed, Row{nullptr});
    return rows;
}

TEST(SkinBitmaps, IndexesGoByNameAndKnowNoOther)
{
    for (std::size_t i = 0; i < kSkinBitmapNames.size(); ++i)
        EXPECT_EQ(skinBitmapIndex(kSkinBitmapNames[i]), int(i)) << kSkinBitmapNames[i];
    // Case and extension both count: the spelling must match exactly.
    EXPECT_EQ(skinBitmapIndex("MAIN.BMP"), -1);
    EXPECT_EQ(skinBitmapIndex("main"), -1);
    EXPECT_EQ(skinBitmapIndex(""), -1);
    EXPECT_EQ(skinBitmapIndex(nullptr), -1);
}

TEST(SkinBitmaps, ATableHoldsEachBitmapOnceOnlyWithEveryNameAndTheRowsOfNoName)
{
    struct Case
    {
        const char *what;
        std::vector<Row> rows;
        // An exact number, not a limit: one such row fails when 0 are asked for, and none fails
        // when 1 is.
        std::size_t unnamed;
        bool holds;
    };
    const std::vector<Row> inOrder = everyName();
    const std::vector<Row> reversed(inOrder.rbegin(), inOrder.rend());
    std::vector<Row> lastMissing = everyName();
    lastMissing.pop_back();
    std::vector<Row> firstTwice = everyName();
    // The row count stays right, so only the repeated name can give this table away.
    firstTwice.back() = Row{kSkinBitmapNames.front()};
    std::vector<Row> unknown = everyName();
    unknown.back() = Row{"eq_ex.bmp"};
    std::vector<Row> oneMore = everyName();
    oneMore.push_back({"eq_ex.bmp"});
    std::vector<Row> noNameForAName = everyName(1);
    // Two rows of no name now, though the total is still that of a table that passes with 1.
    noNameForAName.front() = Row{nullptr};
    const std::vector<Case> cases = {
        {"every name in order", everyName(), 0, true},
        {"every name in another order", reversed, 0, true},
        {"every name and the row of no name", everyName(1), 1, true},
        {"the last name missing", lastMissing, 0, false},
        {"the first name twice for the last", firstTwice, 0, false},
        {"a name outside the table", unknown, 0, false},
        {"a name outside the table besides", oneMore, 0, false},
        {"a row of no name not asked for", everyName(1), 0, false},
        {"a row of no name missing", everyName(), 1, false},
        {"a row of no name for the first name", noNameForAName, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(holdsEachBitmapOnce(c.rows, c.unnamed), c.holds) << c.what;
}

// The check runs where the tables are built: at compile time.
constexpr std::array<Row, 2> kTooShort = {{{"main.bmp"}, {nullptr}}};
// The one row of no name is as asked, so the refusal comes from the names.
static_assert(!holdsEachBitmapOnce(kTooShort, 1));

} // namespace
