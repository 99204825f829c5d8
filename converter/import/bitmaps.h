#pragma once

#include "picture/canvas.h"

#include <QColor>

#include <array>

namespace converter {

// Bitmaps 0 and 1 are the two bitmaps of the converted skin; bitmap 2 holds the
// source picture that rectangles are copied from.
using Bitmaps = std::array<picture::Canvas, 3>;

// The selection-highlight colour of a classic desktop, for bitmap 2 where no
// window supplies its own.
inline const QColor kSourceBackground = QColor(0, 120, 215);

// The bitmaps as a new converter window starts them: 275 x 348 red, 275 x 116
// yellow, and 101 x 72 for the source.
Bitmaps startingBitmaps(const QColor &sourceBackground = kSourceBackground);

} // namespace converter
