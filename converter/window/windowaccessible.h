#pragma once

#include <QMetaObject>

namespace converter {

// Has assistive tools reach, among the child widgets of the windows of that
// class, only those the window shows: a control it keeps hidden (the picture
// rectangles are copied from, the indicator before a run has problems) is no
// part of what they read out until it shows. Child controls keep the
// interfaces Qt gives them. Called before the first window of the class is
// made; calling it again for a class changes nothing.
void listShownChildrenOnly(const QMetaObject &windowClass);

} // namespace converter
