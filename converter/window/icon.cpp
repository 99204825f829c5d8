#include "converter/window/icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <iterator>
#include <map>

namespace converter {

namespace {

// Drawn on a 64-unit grid and scaled, so that every size is sharp.
QPixmap drawIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 64.0, side / 64.0);

    // The source skin: a dark panel with a striped title bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(38, 50, 66));
    painter.drawRoundedRect(QRectF(2, 6, 34, 40), 4, 4);
    painter.setBrush(QColor(120, 170, 220));
    painter.drawRect(QRectF(6, 10, 26, 6));
    painter.setBrush(QColor(80, 110, 140));
    painter.drawRect(QRectF(6, 20, 26, 20));

    // The arrow from the skin down to the converted bitmaps.
    QPainterPath arrow;
    arrow.moveTo(38, 14);
    arrow.lineTo(50, 14);
    arrow.lineTo(50, 26);
    arrow.lineTo(56, 26);
    arrow.lineTo(46, 37);
    arrow.lineTo(36, 26);
    arrow.lineTo(42, 26);
    arrow.lineTo(42, 21);
    arrow.lineTo(38, 21);
    arrow.closeSubpath();
    painter.setBrush(QColor(250, 250, 250));
    painter.setPen(QPen(QColor(38, 50, 66), 2));
    painter.drawPath(arrow);

    // The two bitmaps of the converted skin.
    painter.setPen(QPen(QColor(90, 20, 20), 2));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawRect(QRectF(22, 42, 18, 20));
    painter.setPen(QPen(QColor(110, 90, 10), 2));
    painter.setBrush(QColor(255, 255, 0));
    painter.drawRect(QRectF(44, 42, 18, 11));
    return pixmap;
}

constexpr int kSides[] = {16, 24, 32, 48, 64, 128, 256};

// Draws each size when it is first asked for: a window's icon is often never
// drawn at all (and where it is, in one or two sizes), and drawing every size
// up front cost a noticeable part of the window's start.
class DrawnIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        const int wanted = std::min(size.width(), size.height());
        const auto *side = std::find_if(std::begin(kSides), std::end(kSides),
                                        [wanted](int s) { return s >= wanted; });
        const int drawn = side == std::end(kSides) ? kSides[std::size(kSides) - 1] : *side;
        QPixmap &cached = mDrawn[drawn];
        if (cached.isNull())
            cached = drawIcon(drawn);
        return drawn == wanted ? cached
                               : cached.scaled(wanted, wanted, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        QList<QSize> sizes;
        for (const int side : kSides)
            sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("trelvane"); }

private:
    std::map<int, QPixmap> mDrawn;
};

} // namespace

QIcon trelvaneIcon()
{
    return QIcon(new DrawnIconEngine);
}

} // namespace converter
