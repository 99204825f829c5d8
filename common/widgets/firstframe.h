#pragma once

#include <functional>

class QWidget;

namespace common {

// Calls `then` once, from the event loop, right after the widget is first
// painted: the window it is in is on screen by then, and what `then` does no
// longer holds up its first frame. Nothing is called if the widget goes first.
void afterFirstFrame(QWidget *widget, std::function<void()> then);

} // namespace common
