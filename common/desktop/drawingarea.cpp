#include "common/desktop/drawingarea.h"

#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

namespace common {

DrawingArea addDrawingArea(QWidget *window, QSize size)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is as large as the menu bar and the drawing area, never more.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("MenuBar"));
    layout->setMenuBar(menuBar);
    auto *area = new QWidget(window);
    area->setObjectName(QStringLiteral("DrawingArea"));
    area->setFixedSize(size);
    layout->addWidget(area);
    return {area, menuBar};
}

} // namespace common
