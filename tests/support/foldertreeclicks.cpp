/*
 * Polls the tree's own geometry until a row can be clicked, then sends the click to the viewport
 * at the same point that was tested.
 */
#include "support/foldertreeclicks.h"

#include "common/widgets/foldertree.h"

#include <QTest>

QRect visiblePart(const common::FolderTree &tree, const QModelIndex &index)
{
    return tree.visualRect(index).intersected(tree.viewport()->rect());
}

QModelIndex shownEntry(common::FolderTree &tree, const QString &path, int timeoutMs)
{
    QModelIndex index;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Looked up afresh on each try, so no index is kept from one try to the next.
            index = tree.indexOf(path);
            if (!index.isValid())
                return false;
            QRect visible = visiblePart(tree, index);
            // Scrolls only when nothing of the row shows, then measures again.
            if (visible.isEmpty()) {
                tree.scrollTo(index);
                visible = visiblePart(tree, index);
            }
            return !visible.isEmpty() && tree.indexAt(visible.center()) == index;
        },
        timeoutMs);
    return shown ? index : QModelIndex();
}

bool clickEntry(common::FolderTree &tree, const QString &path)
{
    const QModelIndex index = shownEntry(tree, path);
    if (!index.isValid())
        return false;
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, visiblePart(tree, index).center());
    return true;
}
