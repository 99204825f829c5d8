#include "converter/window/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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

} // namespace

QIcon trelvaneIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(side));
    return icon;
}

} // namespace converter
