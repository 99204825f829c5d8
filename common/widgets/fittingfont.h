#pragma once

#include <QFont>
#include <QStringList>

namespace common {

// The windows were laid out for a narrower desktop font than most Linux desktops
// use. This is the font made smaller, never below `smallest` points (or pixels,
// for a font sized in pixels), until each text fits the width; the font as it
// is when they already fit.
QFont fittingFont(QFont font, const QStringList &texts, int width, qreal smallest = 6);

} // namespace common
