#pragma once

#include <QSize>

class QMenuBar;
class QWidget;

namespace common {

// A window laid out as its design has it, with a menu bar above: the drawing
// area, a child of fixed size named "DrawingArea", holds the designed controls
// at the designed places, and the window takes the size of both.
struct DrawingArea
{
    QWidget *area = nullptr;
    QMenuBar *menuBar = nullptr;
};

DrawingArea addDrawingArea(QWidget *window, QSize size);

} // namespace common
