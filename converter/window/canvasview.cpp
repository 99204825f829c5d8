#include "converter/window/canvasview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace converter {

CanvasView::CanvasView(const picture::Canvas &canvas, QWidget *parent)
    : QWidget(parent)
    , mCanvas(canvas)
{
    setFocusPolicy(Qt::NoFocus);
    // The bitmap covers the whole view, so nothing behind it needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    refresh();
}

void CanvasView::refresh()
{
    resize(mCanvas.size());
    update();
}

void CanvasView::setExplain(Explain explain)
{
    mExplain = std::move(explain);
    // Moves are followed only to keep an open tooltip on the pixel pointed at.
    setMouseTracking(bool(mExplain));
}

QSize CanvasView::sizeHint() const
{
    return mCanvas.size();
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !mExplain)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    explainAt(help->pos(), help->globalPos());
    return true;
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (mExplain && QToolTip::isVisible())
        explainAt(event->position().toPoint(), event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

// The view shows the bitmap unscaled from its top left, so a point of the view
// is the pixel of the bitmap. The tooltip belongs to that one pixel: leaving it
// brings the next pixel's.
void CanvasView::explainAt(QPoint pixel, QPoint globalPos)
{
    const QString text = QRect(QPoint(0, 0), mCanvas.size()).contains(pixel) ? mExplain(pixel)
                                                                             : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, text, this, QRect(pixel, QSize(1, 1)));
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), mCanvas.image(), event->rect());
}

} // namespace converter
