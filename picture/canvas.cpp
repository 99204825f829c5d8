/*
 * Keeps a drawing surface as a 32-bit image and copies unscaled picture rectangles onto it, with
 * no blending. Assigning a picture shares its pixels with the canvas, and the first paint that
 * lands gives the content pixels of its own, so the picture stays as it was. Doubles become whole
 * pixels before any geometry is done. Before a change takes memory, the hold is raised to cover
 * both old and new pixels, then settles on what remains.
 */
#include "picture/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace picture {

namespace {

bool validSide(int side)
{
    return side >= 1 && side <= kMaxCanvasSide;
}


// resize() copies only pixels into such an image, so a resized picture carries this resolution
// rather than its own.
QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

SizeProblem sizeProblem(QSize size, qint64 maxPixels)
{
    if (!validSide(size.width()) || !validSide(size.height()))
        return SizeProblem::SideOutOfRange;
    // At the default budget 16384 x 4096 (67,108,864 pixels) just fits, and one more row is
    // refused.
    if (qint64(size.width()) * size.height() > maxPixels)
        return SizeProblem::OverBudget;
    return SizeProblem::None;
}

std::optional<int> toPixels(double value)
{
    // Far beyond any canvas, yet small enough that sums of a few stay in range.
    constexpr double kLimit = 1 << 28;
    // NaN and infinities must go before the cast to int, which is undefined for values out of
    // range.
    if (!std::isfinite(value) || std::fabs(value) > kLimit)
        return std::nullopt;
    return static_cast<int>(std::round(value));
}

Canvas::Canvas(QSize size, const QColor &background)
    : mImage(filled(size.boundedTo({kMaxCanvasSide, kMaxCanvasSide}).expandedTo({1, 1}),
                    background))
    , mBackground(background)
{
    mHold.set(pixelsTaken());
}

bool Canvas::showsPicture() const
{
    // Equal addresses mean the two images still share one buffer; constBits() is used because
    // bits() would detach them.
    return !mPicture.isNull() && mPicture.image().constBits() == mImage.constBits();
}

qint64 Canvas::pixelsTaken() const
{
    const bool apart = !mPicture.isNull() && !showsPicture();
    return area(mImage.size()) + (apart ? area(mPicture.size()) : 0);
}

bool Canvas::setWidth(double width)
{
    const auto w = toPixels(width);
    return w && resize({*w, height()});
}

bool Canvas::setHeight(double height)
{
    const auto h = toPixels(height);
    return h && resize({width(), *h});
}

bool Canvas::resize(QSize size)
{
    if (sizeProblem(size) != SizeProblem::None)
        return false;
    if (size == mImage.size())
        return true;
    // Content showing a 100 x 50 picture and resized to 200 x 50 holds 5000 + 10000 pixels here,
    // and still does afterwards, as the picture is then apart.
    mHold.set(mHold.pixels() + area(size));
    QImage next = filled(size, mBackground);
    if (next.isNull()) {
        mHold.set(pixelsTaken());
        return false; // out of memory
    }
    const int rows = std::min(size.height(), mImage.height());
    const auto bytes = static_cast<std::size_t>(std::min(size.width(), mImage.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(next.scanLine(y), mImage.constScanLine(y), bytes);
    mImage = std::move(next);
    mHold.set(pixelsTaken());
    return true;
}

bool Canvas::setPicture(const Picture &picture)
{
    if (picture.isNull() || sizeProblem(picture.size()) != SizeProblem::None)
        return false;
    // The picture is made already; what the canvas held goes once it is assigned.
    mHold.set(mHold.pixels() + area(picture.size()));
    mPicture = picture;
    mImage = picture.image(); // shared until painted on
    mHold.set(pixelsTaken());
    return true;
}

bool Canvas::paint(const Picture &source, double dx, double dy, double width, double height,
                   double sx, double sy, PaintPlan *plan)
{
    if (source.isNull())
        return false;
    const auto x = toPixels(dx), y = toPixels(dy), w = toPixels(width), h = toPixels(height),
               srcX = toPixels(sx), srcY = toPixels(sy);
    if (!x || !y || !w || !h || !srcX || !srcY)
        return false;
    const QRect src(*srcX, *srcY, *w, *h);
    QRect dst(*x, *y, *w, *h);
    // Filled in before the early returns, so a paint that covers nothing still reports its
    // rectangles.
    if (plan)
        *plan = {src, dst, {}, {}};
    if (*w <= 0 || *h <= 0)
        return true;

    // Clip the rectangle to the source, moving the destination along with it,
    // then to the canvas, moving the source along.
    const QRect srcClip = src.intersected(source.image().rect());
    if (srcClip.isEmpty())
        return true;
    dst.translate(srcClip.topLeft() - src.topLeft());
    dst.setSize(srcClip.size());
    const QRect dstClip = dst.intersected(mImage.rect());
    if (dstClip.isEmpty())
        return true;
    // With dx -3, sx -2 and width 8 on a large source, the source clip starts at 0, the target
    // moves to -1, and canvas column 0 takes source column 1.
    const QPoint from = srcClip.topLeft() + (dstClip.topLeft() - dst.topLeft());
    if (plan) {
        plan->painted = dstClip;
        plan->from = from;
    }

    // Content still shared with the picture gets pixels of its own as it is
    // painted on.
    if (showsPicture())
        mHold.set(mHold.pixels() + area(mImage.size()));
    const QImage &pixels = source.image();
    const auto bytes = static_cast<std::size_t>(dstClip.width()) * 4;
    for (int row = 0; row < dstClip.height(); ++row) {
        const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(from.y() + row));
        // scanLine() detaches shared pixels.
        auto *out = reinterpret_cast<QRgb *>(mImage.scanLine(dstClip.y() + row));
        std::memcpy(out + dstClip.x(), in + from.x(), bytes);
    }
    return true;
}

} // namespace picture
