#include "common/widgets/fittingfont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

qreal widest(const QFont &font, const QStringList &texts)
{
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString &text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

} // namespace

QFont fittingFont(QFont font, const QStringList &texts, int width, qreal smallest)
{
    const bool points = font.pointSizeF() > 0;
    auto size = [&] { return points ? font.pointSizeF() : qreal(font.pixelSize()); };
    auto setSize = [&](qreal value) {
        if (points)
            font.setPointSizeF(value);
        else
            font.setPixelSize(int(value));
    };
    qreal needed = widest(font, texts);
    if (needed <= width)
        return font;
    // Text widths grow about in step with the size: start from the proportional
    // size, then step down where hinting still leaves a text too wide. Each size
    // tried loads a font, so few are tried.
    const qreal step = points ? 0.25 : 1.0;
    setSize(std::max(smallest, std::floor(size() * width / needed / step) * step));
    while (widest(font, texts) > width && size() > smallest)
        setSize(std::max(smallest, size() - step));
    return font;
}

} // namespace common
