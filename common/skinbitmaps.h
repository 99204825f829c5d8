#pragma once

#include <array>

namespace common {

// The fifteen bitmaps of a Winamp skin, in the order the viewer shows them (its
// slots 1 to 15). The demo skin is drawn with exactly these files.
inline constexpr std::array<const char *, 15> kSkinBitmapNames = {
    "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "monoster.bmp", "numbers.bmp",
    "text.bmp",    "volume.bmp",   "playpaus.bmp", "posbar.bmp",   "shufrep.bmp",
    "balance.bmp", "pledit.bmp",   "pltext.bmp",   "eqmain.bmp",   "nums_ex.bmp",
};

} // namespace common
