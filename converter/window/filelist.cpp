#include "converter/window/filelist.h"

#include <QDir>
#include <QHelpEvent>
#include <QToolTip>

namespace converter {

namespace {

// Changes come in bursts (an editor that moves the old file aside before writing
// the new one, a copy of several files): the list follows once the folder is quiet
// for a moment, so a file that is only briefly away keeps its selection.
constexpr int kSettleMs = 100;

} // namespace

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    mFollow.setSingleShot(true);
    mFollow.setInterval(kSettleMs);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, &mFollow,
            qOverload<>(&QTimer::start));
    connect(&mFollow, &QTimer::timeout, this, &FileList::follow);
}

void FileList::setPath(const QString &path)
{
    if (!mWatcher.directories().isEmpty())
        mWatcher.removePaths(mWatcher.directories());
    mPath = path;
    if (!mPath.isEmpty())
        mWatcher.addPath(mPath);
    refresh();
}

void FileList::setPattern(const QString &pattern)
{
    mPattern = pattern;
    refresh();
}

QStringList FileList::listing() const
{
    if (mPath.isEmpty())
        return {};
    QDir folder(mPath);
    folder.setNameFilters(mPattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    return folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void FileList::refresh()
{
    clear();
    addItems(listing());
}

// Only the entries that came or went change, so the selection and the scroll
// position stay where the user left them; a selected file that has gone takes
// the selection with it.
void FileList::follow()
{
    const QStringList names = listing();
    // The view would pass the selection on to the next entry: another import
    // file, never chosen by the user.
    if (listIndex() >= 0 && !names.contains(fileName()))
        setListIndex(-1);
    for (int row = count() - 1; row >= 0; --row) {
        if (!names.contains(item(row)->text()))
            delete takeItem(row);
    }
    // What is left is in the listing's order, so each new name goes in where the
    // listing has it.
    for (int row = 0; row < names.size(); ++row) {
        if (row >= count() || item(row)->text() != names[row])
            insertItem(row, names[row]);
    }
}

int FileList::listIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void FileList::setListIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString FileList::fileName() const
{
    const int index = listIndex();
    return index < 0 ? QString() : item(index)->text();
}

bool FileList::isCut(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int whole = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return visualRect(index).intersected(viewport()->rect()).width() < whole;
}

bool FileList::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && isCut(index))
        QToolTip::showText(help->globalPos(), index.data().toString(), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    // A click beside the entries would clear the selection, a Ctrl+click or
    // Ctrl+Space deselect the entry: both leave the chosen entry selected.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const auto command = QListWidget::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return command;
}

} // namespace converter
