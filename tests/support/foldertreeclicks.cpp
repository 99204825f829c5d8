/*
 * Gets a tree row into sight, reachable and painted before a test clicks it. clickEntry() has
 * shownEntry() poll and scroll the tree, and that ends in drawn(), which learns of paints through
 * an event filter living as long as the call.
 */
#include "support/foldertreeclicks.h"

#include "common/widgets/foldertree.h"

#include <QEvent>
#include <QTest>

namespace {

// Sees the paints of a widget.
class PaintSeen final : public QObject
{
public:
    explicit PaintSeen(QWidget *widget)
        : mWidget(widget)
    {
        widget->installEventFilter(this);
    }
    // Uses the widget, which therefore has to outlive this object.
    ~PaintSeen() override { mWidget->removeEventFilter(this); }

    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWidget && event->type() == QEvent::Paint)
            painted = true;
        // Lets the event go on to the widget, which still has to paint.
        return false;
    }

private:
    QWidget *mWidget;
};

} // namespace

bool drawn(QWidget *widget, int timeoutMs)
{
    // Installed before the repaint, which may paint before it returns.
    const PaintSeen seen(widget);
    // Drawn at once where the window can be, without handling other events;
    // else once it is on screen.
    widget->repaint();
    if (seen.painted)
        return true;
    widget->update();
    return QTest::qWaitFor([&] { return seen.painted; }, timeoutMs);
}

QRect visiblePart(const common::FolderTree &tree, const QModelIndex &index)
{
    return tree.visualRect(index).intersected(tree.viewport()->rect());
}

QModelIndex shownEntry(common::FolderTree &tree, const QString &path, int timeoutMs)
{
    QModelIndex index;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Looked up afresh on each try, since the tree may change while events are handled.
            index = tree.indexOf(path);
            if (!index.isValid())
                return false;
            QRect visible = visiblePart(tree, index);
            if (visible.isEmpty()) {
                tree.scrollTo(index);
                visible = visiblePart(tree, index);
            }
            return !visible.isEmpty() && tree.indexAt(visible.center()) == index;
        },
        timeoutMs);
    return shown && drawn(tree.viewport(), timeoutMs) ? index : QModelIndex();
}

bool clickEntry(common::FolderTree &tree, const QString &path)
{
    const QModelIndex index = shownEntry(tree, path);
    if (!index.isValid())
        return false;
    // The centre of the whole row could lie outside the viewport, so the click goes to that of the
    // visible part.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, visiblePart(tree, index).center());
    return true;
}
