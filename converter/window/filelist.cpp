#include "converter/window/filelist.h"

#include <QDir>

namespace converter {

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

void FileList::setPath(const QString &path)
{
    mPath = path;
    refresh();
}

void FileList::setPattern(const QString &pattern)
{
    mPattern = pattern;
    refresh();
}

void FileList::refresh()
{
    clear();
    if (mPath.isEmpty())
        return;
    QDir folder(mPath);
    folder.setNameFilters(mPattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    addItems(folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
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
