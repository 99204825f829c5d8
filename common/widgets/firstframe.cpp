/*
 * Installs a one-shot event filter that queues the callback when the widget's first paint event
 * arrives.
 */
#include "common/widgets/firstframe.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace common {

namespace {

// Watches the widget's paints until the first, then goes.
class FirstFrame final : public QObject
{
public:
    FirstFrame(QWidget *widget, std::function<void()> then)
        : QObject(widget)
        , mThen(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            // A further paint before the deferred deletion would find mThen already moved from.
            watched->removeEventFilter(this);
            // The filter sees the event before the widget paints, so a direct call would run too
            // early.
            QMetaObject::invokeMethod(watched, std::move(mThen), Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> mThen;
};

} // namespace

void afterFirstFrame(QWidget *widget, std::function<void()> then)
{
    // The widget is its parent and frees it if no paint ever comes.
    new FirstFrame(widget, std::move(then));
}

} // namespace common
