#pragma once

#include "picture/canvas.h"

#include <QWidget>

#include <functional>

namespace converter {

// Shows one of the converter's bitmaps: its whole content at its current size,
// with no border. Import files resize bitmaps, so the view takes the bitmap's
// size again each time it is refreshed. Pointing at it explains the pixel under
// the pointer in a tooltip that follows the pointer.
class CanvasView : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasView(const picture::Canvas &canvas, QWidget *parent = nullptr);

    // Follows the bitmap after something has changed it.
    void refresh();

    // What the tooltip says of a pixel of the bitmap; no tooltip without it.
    using Explain = std::function<QString(QPoint pixel)>;
    void setExplain(Explain explain);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void explainAt(QPoint pixel, QPoint globalPos);

    const picture::Canvas &mCanvas;
    Explain mExplain;
};

} // namespace converter
