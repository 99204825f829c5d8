#pragma once

#include <QIcon>

namespace converter {

// The converter's own icon: a skin's picture cut into the two bitmaps of the
// converted skin, red and yellow as the window shows them at start.
QIcon trelvaneIcon();

} // namespace converter
