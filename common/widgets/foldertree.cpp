#include "common/widgets/foldertree.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <QTimer>

namespace common {

namespace {

// A small parcel with a zip down its middle: a skin packed in an archive.
QIcon packedSkinIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(92, 64, 24));
    p.setBrush(QColor(222, 178, 96));
    p.drawRect(1, 3, 13, 11);
    p.fillRect(1, 3, 14, 3, QColor(196, 148, 70));
    p.setPen(QColor(60, 60, 60));
    for (int y = 3; y < 14; y += 2)
        p.drawLine(7, y, 8, y);
    return QIcon(pixmap);
}

// Folders look as the desktop draws them; archives get the parcel. Each icon is
// made once: without an icon theme the style would decode its folder picture
// again for every folder listed, and the tree shows no file types, so none are
// looked up.
class SkinIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override { return info.isFile() ? mPacked : mFolder; }
    using QFileIconProvider::icon;
    QString type(const QFileInfo &info) const override
    {
        return info.isFile() ? QStringLiteral("Skin archive") : QStringLiteral("Folder");
    }

private:
    QIcon mPacked = packedSkinIcon();
    QIcon mFolder = QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
};

} // namespace

FolderTree::FolderTree(QWidget *parent)
    : QTreeView(parent)
    , mModel(new QFileSystemModel(this))
{
    // Skins come as folders or packed as .wsz and .zip archives (any case).
    mModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    mModel->setNameFilters({QStringLiteral("*.wsz"), QStringLiteral("*.zip")});
    mModel->setNameFilterDisables(false);
    mIcons = std::make_unique<SkinIconProvider>();
    mModel->setIconProvider(mIcons.get());
    mModel->setRootPath(QDir::rootPath());
    mModel->setReadOnly(true);
    setModel(mModel);
    for (int column = 1; column < mModel->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    // Skins folders lie deep (a Wine prefix, the program's own folder) and the tree
    // is narrow: names keep their whole width and the tree scrolls sideways, with
    // a small indentation step.
    setIndentation(10);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        mCurrent.clear(); // the user has taken over: stop following the opened folder
        emit folderClicked(pathAt(index));
    });
    // The model fills folders and sorts them in the background; the sort comes
    // after directoryLoaded, so scroll only once it has settled.
    connect(mModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &folder) {
        if (!mCurrent.isEmpty() && mCurrent.startsWith(folder))
            QTimer::singleShot(0, this, &FolderTree::scrollToCurrent);
    });
    connect(mModel, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!mCurrent.isEmpty())
            scrollToCurrent();
    });
}

FolderTree::~FolderTree()
{
    setModel(nullptr);
    delete mModel; // before the icon provider it uses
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
    // Sideways, the folder's own name starts near the left edge, with its parent's
    // fold mark still in sight.
    const int left = visualRect(index).left() + horizontalOffset() - 2 * indentation();
    horizontalScrollBar()->setValue(std::max(0, left));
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
    mCurrent.clear(); // the user has taken over: stop following the opened folder
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        emit folderClicked(pathAt(currentIndex()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace common
