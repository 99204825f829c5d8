/*
 * Makes the three canvases a conversion starts from; only the last one's colour can be chosen.
 */
#include "converter/import/bitmaps.h"

namespace converter {

Bitmaps startingBitmaps(const QColor &sourceBackground)
{
    return {picture::Canvas({275, 348}, QColor(255, 0, 0)),
            picture::Canvas({275, 116}, QColor(255, 255, 0)),
            picture::Canvas({101, 72}, sourceBackground)};
}

} // namespace converter
