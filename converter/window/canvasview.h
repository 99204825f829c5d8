#pragma once

#include "picture/canvas.h"

#include <QWidget>

namespace converter {

// Shows one of the converter's bitmaps: its whole content at its current size,
// with no border. Import files resize bitmaps, so the view takes the bitmap's
// size again each time it is refreshed.
class CanvasView : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasView(const picture::Canvas &canvas, QWidget *parent = nullptr);

    // Follows the bitmap after something has changed it.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const picture::Canvas &mCanvas;
};

} // namespace converter
