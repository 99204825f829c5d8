#include "common/widgets/foldertree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace common {

FolderTree::FolderTree(QWidget *parent)
    : QTreeView(parent)
    , mModel(new QFileSystemModel(this))
{
    mModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    mModel->setRootPath(QDir::rootPath());
    mModel->setReadOnly(true);
    setModel(mModel);
    for (int column = 1; column < mModel->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(this, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { emit folderClicked(pathAt(index)); });
    // The model fills folders and sorts them in the background; the sort comes
    // after directoryLoaded, so scroll only once it has settled.
    connect(mModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &folder) {
        if (!mCurrent.isEmpty() && (mCurrent == folder || mCurrent.startsWith(folder)))
            QTimer::singleShot(0, this, &FolderTree::scrollToCurrent);
    });
    connect(mModel, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!mCurrent.isEmpty())
            scrollToCurrent();
    });
}

void FolderTree::setCurrentFolder(const QString &path)
{
    QString folder = QDir::cleanPath(path);
    mCurrent = folder;
    const QModelIndex index = mModel->index(folder);
    if (!index.isValid())
        return;
    scrollToCurrent();
}

void FolderTree::scrollToCurrent()
{
    const QModelIndex index = mModel->index(mCurrent);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    expand(index);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtTop);
}

QString FolderTree::selectedPath() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : pathAt(selected.first());
}

QString FolderTree::pathAt(const QModelIndex &index) const
{
    return index.isValid() ? QDir::toNativeSeparators(mModel->filePath(index)) : QString();
}

QModelIndex FolderTree::indexOf(const QString &path) const
{
    return mModel->index(QDir::cleanPath(path));
}

void FolderTree::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        emit folderClicked(pathAt(currentIndex()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace common
