#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace common {

// The fifteen bitmaps of a Winamp skin, in the order the viewer shows them (its
// slots 1 to 15). The demo skin is drawn with exactly these files. Tables that
// hold something for each of them are keyed by these names and checked against
// this one with holdsEachBitmapOnce().
inline constexpr std::array<const char *, 15> kSkinBitmapNames = {
    "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "monoster.bmp", "numbers.bmp",
    "text.bmp",    "volume.bmp",   "playpaus.bmp", "posbar.bmp",   "shufrep.bmp",
    "balance.bmp", "pledit.bmp",   "pltext.bmp",   "eqmain.bmp",   "nums_ex.bmp",
};

// The place of that name in kSkinBitmapNames; -1 when it is none of them (or
// no name at all).
constexpr int skinBitmapIndex(const char *name)
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < kSkinBitmapNames.size(); ++i)
        if (std::string_view(kSkinBitmapNames[i]) == name)
            return int(i);
    return -1;
}

// Whether the rows of a table keyed by bitmap name (each row's `bitmap`) name
// each of kSkinBitmapNames exactly once and nothing else, beside `unnamed` rows
// whose `bitmap` is null. For a static_assert beside such a table.
template<typename Table>
constexpr bool holdsEachBitmapOnce(const Table &table, std::size_t unnamed = 0)
{
    if (table.size() != kSkinBitmapNames.size() + unnamed)
        return false;
    std::array<int, kSkinBitmapNames.size()> seen{};
    std::size_t withoutName = 0;
    for (const auto &row : table) {
        if (row.bitmap == nullptr) {
            ++withoutName;
            continue;
        }
        const int index = skinBitmapIndex(row.bitmap);
        if (index < 0 || seen[std::size_t(index)]++ != 0)
            return false;
    }
    return withoutName == unnamed;
}

} // namespace common
