#pragma once

#include <QSize>
#include <QWidget>

class QMenuBar;

namespace common {

// The drawing area's own class, so that accessibility factories can tell it
// from other plain widgets.
class DrawingAreaWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// A window laid out as its design has it, with a menu bar above: the drawing
// area, a child of fixed size named "DrawingArea", holds the designed controls
// at the designed places, and the window takes the size of both.
struct DrawingArea
{
    DrawingAreaWidget *area = nullptr;
    QMenuBar *menuBar = nullptr;
};

DrawingArea addDrawingArea(QWidget *window, QSize size);

} // namespace common
