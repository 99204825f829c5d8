#include "converter/window/canvasview.h"

#include <QPaintEvent>
#include <QPainter>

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

QSize CanvasView::sizeHint() const
{
    return mCanvas.size();
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), mCanvas.image(), event->rect());
}

} // namespace converter
