#include "common/widgets/foldertree.h"

#include "common/widgets/firstframe.h"
#include "common/widgets/foldermodel.h"
#include "common/widgets/sizecachingdelegate.h"

#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace common {

FolderTree::FolderTree(QWidget *parent)
    : QTreeView(parent)
    , mModel(new FolderModel(this))
{
    setItemDelegate(new SizeCachingDelegate(this));
    setHeaderHidden(true);
    // Skins folders lie deep (a Wine prefix, the program's own folder) and the tree
    // is narrow: names keep their whole width and the tree scrolls sideways, with
    // a small indentation step.
    setIndentation(10);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // Not uniform row heights: with them, Qt 6.4 gave the last row of a folder
    // listed after the tree was laid out no height at all.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Only open folders are followed: changes in the others cost nothing.
    connect(this, &QTreeView::expanded, mModel, [this](const QModelIndex &index) {
        mModel->setWatched(index, true);
    });
    connect(this, &QTreeView::collapsed, mModel, [this](const QModelIndex &index) {
        mModel->setWatched(index, false);
    });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        emit folderClicked(pathAt(index));
    });
    connect(mModel, &FolderModel::listingAboutToChange, this, &FolderTree::keepAnchor);
    connect(mModel, &FolderModel::listingChanged, this, &FolderTree::restoreAnchor);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, &FolderTree::userTookOver);
    afterFirstFrame(viewport(), [this] { fill(); });
}

FolderTree::~FolderTree() = default;

void FolderTree::setCurrentFolder(const QString &path)
{
    mPendingOpens << path;
    if (mFilled || isVisible())
        fill();
}

// The model is attached only now, so that the first frame lays out and draws no
// entry, and reads no folder.
void FolderTree::fill()
{
    if (!mFilled) {
        mFilled = true;
        setModel(mModel);
        header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    // In the order asked.
    while (!mPendingOpens.isEmpty())
        open(mPendingOpens.takeFirst());
}

void FolderTree::open(const QString &path)
{
    // The rows that the listings on the way insert need no anchor: the opened
    // entry is scrolled to at the end.
    const QScopedValueRollback opening(mOpening, true);
    const QModelIndex index = mModel->indexOf(path);
    mCurrent = index;
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (mModel->canFetchMore(index))
        mModel->fetchMore(index);
    if (mModel->rowCount(index) > 0)
        expand(index);
    setCurrentIndex(index);
    scrollToCurrent();
}

// An opened folder that shows folders below it is at the top; an entry that
// shows nothing below it (a skin) is among the entries beside it: its folder at
// the top while that leaves the entry in the upper half, else the entry in the
// middle. The tree stays at its left edge, where every name begins in sight,
// unless the entry lies too deep for its name to show from there: then it
// scrolls just far enough for the start of that name.
void FolderTree::scrollToCurrent()
{
    if (!mCurrent.isValid())
        return;
    const QModelIndex folder = mCurrent.parent();
    if (isExpanded(mCurrent) || !folder.isValid()) {
        QTreeView::scrollTo(mCurrent, PositionAtTop);
    } else {
        QTreeView::scrollTo(folder, PositionAtTop);
        if (visualRect(mCurrent).bottom() > viewport()->height() / 2)
            QTreeView::scrollTo(mCurrent, PositionAtCenter);
    }
    // Sideways from the left edge, as far as the names the entry brings into
    // sight need: its own, or, opened, those of the entries below it (all of one
    // depth).
    horizontalScrollBar()->setValue(0);
    const int rows = isExpanded(mCurrent) ? mModel->rowCount(mCurrent) : 0;
    if (rows == 0) {
        showNameStart(mCurrent, nameStartWidth(mCurrent));
        return;
    }
    int wanted = 0;
    for (int row = 0; row < rows; ++row)
        wanted = std::max(wanted, nameStartWidth(mModel->index(row, 0, mCurrent)));
    showNameStart(mModel->index(0, 0, mCurrent), wanted);
}

void FolderTree::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *sideways = horizontalScrollBar();
    const int kept = sideways->value();
    QTreeView::scrollTo(index, hint);
    sideways->setValue(kept);
    if (index.isValid())
        showNameStart(index, nameStartWidth(index));
}

// The start of the entry's name, as the tree keeps it in sight: the whole name,
// or as much of it as half the tree shows.
int FolderTree::nameStartWidth(const QModelIndex &index) const
{
    return std::min(nameWidth(index), viewport()->width() / 2);
}

// Scrolls sideways from where the tree is as little as shows the first `wanted`
// pixels of the entry's icon and name.
void FolderTree::showNameStart(const QModelIndex &index, int wanted)
{
    QScrollBar *sideways = horizontalScrollBar();
    const int left = visualRect(index).left();
    const int width = viewport()->width();
    if (left < 0)
        sideways->setValue(sideways->value() + left);
    else if (left + wanted > width)
        sideways->setValue(sideways->value() + left + wanted - width);
}

int FolderTree::nameWidth(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}

void FolderTree::userTookOver()
{
    mCurrent = QPersistentModelIndex();
}

// Nothing is in sight while the tree is hidden, and showing it scrolls to the
// opened entry: a hidden tree, or one opening a folder, skips the layouts that
// finding what is in sight would make, one for every folder listed.
void FolderTree::keepAnchor()
{
    if (!isVisible() || mOpening) {
        mAnchor = QPersistentModelIndex();
        return;
    }
    mAnchor = indexAt(QPoint(0, 0));
    mAnchorTop = mAnchor.isValid() ? visualRect(mAnchor).top() : 0;
}

void FolderTree::restoreAnchor()
{
    if (!isVisible() || mOpening)
        return;
    if (mCurrent.isValid()) {
        scrollToCurrent();
    } else if (mAnchor.isValid()) {
        QScrollBar *upDown = verticalScrollBar();
        upDown->setValue(upDown->value() + visualRect(mAnchor).top() - mAnchorTop);
    }
    mAnchor = QPersistentModelIndex();
}

void FolderTree::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    scrollToCurrent();
}

void FolderTree::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    scrollToCurrent();
}

bool FolderTree::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && mFilled)
        mEntriesDrawn = true;
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect rect = visualRect(index);
    if (index.isValid()
        && (rect.left() < 0 || rect.left() + nameWidth(index) > viewport()->width()))
        QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), rect);
    else
        QToolTip::hideText();
    return true;
}

// What is asked of the tree is answered with its entries made; the tree made
// hidden makes them when first asked.
QString FolderTree::selectedPath() const
{
    const_cast<FolderTree *>(this)->fill();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : pathAt(selected.first());
}

QString FolderTree::pathAt(const QModelIndex &index) const
{
    return mModel->pathAt(index);
}

QModelIndex FolderTree::indexOf(const QString &path) const
{
    const_cast<FolderTree *>(this)->fill();
    return mModel->indexOf(path);
}

// A press before any entry was drawn makes the entries, and lands on none of
// them: the user pressed on an empty tree.
void FolderTree::mousePressEvent(QMouseEvent *event)
{
    mAfterIgnoredPress = !mEntriesDrawn;
    // Each press starts afresh: the release of an earlier one may have gone
    // elsewhere (to a box that came up meanwhile).
    mPressIgnored = !mEntriesDrawn;
    if (mPressIgnored) {
        fill();
        return;
    }
    userTookOver();
    QTreeView::mousePressEvent(event);
}

void FolderTree::mouseMoveEvent(QMouseEvent *event)
{
    // Moved with the button held, the pointer would select what it passes.
    if (!mPressIgnored)
        QTreeView::mouseMoveEvent(event);
}

void FolderTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (!std::exchange(mPressIgnored, false))
        QTreeView::mouseReleaseEvent(event);
}

void FolderTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (mAfterIgnoredPress || !mEntriesDrawn)
        mousePressEvent(event);
    else
        QTreeView::mouseDoubleClickEvent(event);
}

void FolderTree::wheelEvent(QWheelEvent *event)
{
    fill();
    userTookOver();
    QTreeView::wheelEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent *event)
{
    fill();
    userTookOver();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        // On an entry the user sees, and once however long the key is held.
        if (mEntriesDrawn && !event->isAutoRepeat())
            emit folderClicked(pathAt(currentIndex()));
        return;
    }
    const QPersistentModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex() != before)
        emit folderReachedByKeyboard(pathAt(currentIndex()));
}

} // namespace common
