#pragma once

#include "picture/picture.h"
#include "picture/pixelbudget.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace picture {

// The largest width or height a canvas takes, in pixels.
inline constexpr int kMaxCanvasSide = 16384;

// Why a size is refused: a side outside 1..16384, or more pixels than the
// budget that also bounds a loaded picture (kMaxPixels).
enum class SizeProblem { None, SideOutOfRange, OverBudget };
SizeProblem sizeProblem(QSize size, qint64 maxPixels = kMaxPixels);

// What a paint covers: the rectangle asked for, in the source and in the canvas,
// and the part of the canvas actually painted after clipping to both, with the
// source point its top left came from.
struct PaintPlan
{
    QRect source;
    QRect target;
    QRect painted; // empty when nothing was painted
    QPoint from;
};

// Rounds a size or coordinate to whole pixels, halves away from zero; nothing for
// values no canvas could ever use.
std::optional<int> toPixels(double value);

// A drawing surface: a size, a background colour, the picture last assigned to it
// and what has been painted on it. Nothing clears a canvas; resizing keeps the
// content where the old and new areas overlap.
class Canvas
{
public:
    Canvas(QSize size, const QColor &background);

    QSize size() const { return mImage.size(); }
    int width() const { return mImage.width(); }
    int height() const { return mImage.height(); }

    // The budget of pixels; kMaxPixels unless lowered (a fuzzer lowers it to
    // spend its time on many runs rather than on filling memory).
    qint64 maxPixels() const { return mMaxPixels; }
    void setMaxPixels(qint64 pixels) { mMaxPixels = pixels; }
    SizeProblem sizeProblem(QSize size) const { return picture::sizeProblem(size, mMaxPixels); }

    // Holds the canvas's pixels of this claim from now on (none: only counts
    // them): its content and its picture where they are apart, and while the
    // canvas changes, both what it had and what it is about to make. Making more
    // waits for room as PixelClaim::grow() does. The claim must outlive the
    // canvas or be replaced first.
    void setClaim(PixelClaim *claim) { mHold.setClaim(claim); }
    qint64 pixelsHeld() const { return mHold.pixels(); }

    // A side outside 1..16384 pixels (after rounding), or a size whose pixels pass
    // the budget, fails and changes nothing.
    bool setWidth(double width);
    bool setHeight(double height);

    // The canvas takes the picture's size and shows it; the picture becomes its
    // current picture. An empty or oversized picture fails (as for a size).
    bool setPicture(const Picture &picture);
    const Picture &picture() const { return mPicture; }

    // Copies the width x height rectangle at (sx, sy) of the source unscaled to
    // (dx, dy), clipped to both the source and the canvas. An empty source fails;
    // a negative width or height paints nothing. When asked, says what was
    // painted (only for a paint that did not fail).
    bool paint(const Picture &source, double dx, double dy, double width, double height,
               double sx, double sy, PaintPlan *plan = nullptr);

    // The content at its current size.
    const QImage &image() const { return mImage; }

private:
    bool resize(QSize size);
    // Whether the content is the picture's own pixels, not yet painted on.
    bool showsPicture() const;
    // The pixels the content and the picture take now, each counted once.
    qint64 pixelsTaken() const;

    QImage mImage;
    QColor mBackground;
    Picture mPicture;
    qint64 mMaxPixels = kMaxPixels;
    PixelHold mHold;
};

} // namespace picture
