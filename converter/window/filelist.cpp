#include "converter/window/filelist.h"

#include "common/paths.h"
#include "common/widgets/firstframe.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QSet>
#include <QToolTip>

namespace converter {

namespace {

// Changes come in bursts (an editor that moves the old file aside before writing
// the new one, a copy of several files): the list follows once the folder is quiet
// for a moment, so a file that is only briefly away keeps its selection.
constexpr int kSettleMs = 100;

// Where an entry keeps the whole path of its file, in the programs' notation
// ('/', as common/paths works on); the open entry has none. Paths given to the
// list may come in the system's notation (common::typed() reads them); the
// list gives them back in the programs' own.
constexpr int kPathRole = Qt::UserRole;

QString pathOf(const QListWidgetItem *item)
{
    return item ? item->data(kPathRole).toString() : QString();
}

QListWidgetItem *fileItem(const QString &path)
{
    auto *item = new QListWidgetItem(common::lastComponent(path));
    item->setData(kPathRole, path);
    return item;
}

// The folder itself, or the nearest folder above it that exists: a folder made
// later shows in that one first.
QString nearestFolder(const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        if (up == path)
            return {};
        path = up;
    }
    return path;
}

QStringList typedAll(const QStringList &paths)
{
    QStringList typed;
    for (const QString &path : paths)
        typed << common::typed(path);
    return typed;
}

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
    connect(this, &QListWidget::clicked, this, &FileList::entryChosen);
    connect(this, &QListWidget::activated, this, &FileList::entryChosen);
    // What came or went before the folders were watched shows with the watch.
    common::afterFirstFrame(viewport(), [this] {
        if (!mFollowing)
            follow();
    });
}

void FileList::setPath(const QString &path)
{
    mPath = common::typed(path);
    mOpened.clear();
    refresh();
}

void FileList::setMoreFolders(const QStringList &folders)
{
    mMoreFolders = typedAll(folders);
    refresh();
}

void FileList::setFolders(const QString &path, const QStringList &moreFolders)
{
    mPath = common::typed(path);
    mMoreFolders = typedAll(moreFolders);
    mOpened.clear();
    refresh();
}

void FileList::setPattern(const QString &pattern)
{
    mPattern = pattern;
    refresh();
}

void FileList::setOpenEntry(const QString &text)
{
    mOpenEntry = text;
    refresh();
}

QStringList FileList::folders() const
{
    QStringList all;
    for (const QString &folder : QStringList{mPath} + mMoreFolders) {
        if (!folder.isEmpty())
            all << folder;
    }
    return all;
}

// The folders' files in order, then the files opened one by one.
QStringList FileList::listing() const
{
    QStringList paths;
    const QStringList patterns = mPattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &folder : folders()) {
        QDir dir(folder);
        dir.setNameFilters(patterns);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
            paths << common::join(folder, name);
    }
    for (const QString &file : mOpened) {
        if (!paths.contains(file))
            paths << file;
    }
    return paths;
}

void FileList::refresh()
{
    clear();
    for (const QString &path : listing())
        addItem(fileItem(path));
    label();
    addOpenEntry();
    watchFolders();
}

void FileList::addOpenEntry()
{
    if (mOpenEntry.isEmpty())
        return;
    auto *entry = new QListWidgetItem(mOpenEntry);
    // It asks for a file; it is never the file in use. Drawn in the colour of
    // a link, as an action (not the grey of an entry that cannot be used), as
    // another face of the font would cost the window's start a font of its own.
    entry->setFlags(Qt::ItemIsEnabled);
    entry->setForeground(palette().brush(QPalette::Link));
    addItem(entry);
}

bool FileList::isOpenEntry(const QModelIndex &index) const
{
    return index.isValid() && !mOpenEntry.isEmpty() && index.row() == count() - 1;
}

int FileList::fileCount() const
{
    return mOpenEntry.isEmpty() ? count() : std::max(0, count() - 1);
}

// A list made hidden starts following its folders once it is first drawn: a
// watch set up at start would cost the window's first frame, and the program's
// end waits for the system to take watches down.
void FileList::watchFolders()
{
    if (!mFollowing && !isVisible())
        return;
    mFollowing = true;
    if (!mWatcher.directories().isEmpty())
        mWatcher.removePaths(mWatcher.directories());
    QStringList watched;
    for (const QString &folder : folders()) {
        const QString existing = nearestFolder(folder);
        if (!existing.isEmpty() && !watched.contains(existing))
            watched << existing;
    }
    if (!watched.isEmpty())
        mWatcher.addPaths(watched);
}

// A name listed twice says which folder it is in.
void FileList::label()
{
    QSet<QString> seen;
    for (int row = 0; row < fileCount(); ++row) {
        QListWidgetItem *entry = item(row);
        const QString path = pathOf(entry);
        const QString name = common::lastComponent(path);
        QString text = name;
        if (seen.contains(name)) {
            const QString folder = path.left(path.size() - name.size());
            text += QStringLiteral(" (%1)").arg(
                common::lastComponent(common::withoutTrailingSeparators(folder)));
        }
        seen.insert(name);
        if (entry->text() != text)
            entry->setText(text);
    }
}

// Only the entries that came or went change, so the selection and the scroll
// position stay where the user left them; a selected file that has gone takes
// the selection with it.
void FileList::follow()
{
    const QStringList paths = listing();
    // The view would pass the selection on to the next entry: another import
    // file, never chosen by the user.
    if (listIndex() >= 0 && !paths.contains(pathOf(item(listIndex()))))
        setListIndex(-1);
    for (int row = fileCount() - 1; row >= 0; --row) {
        if (!paths.contains(pathOf(item(row))))
            delete takeItem(row);
    }
    // What is left is in the listing's order, so each new file goes in where the
    // listing has it.
    for (int row = 0; row < paths.size(); ++row) {
        if (row >= fileCount() || pathOf(item(row)) != paths[row])
            insertItem(row, fileItem(paths[row]));
    }
    label();
    // A folder that was made shows its files from now on.
    watchFolders();
}

void FileList::openFile(const QString &path)
{
    const QString file = common::typed(path);
    if (!selectFile(file)) {
        mOpened << file;
        follow();
        selectFile(file);
    }
}

bool FileList::selectFile(const QString &path)
{
    const QString file = common::typed(path);
    for (int row = 0; row < fileCount(); ++row) {
        if (pathOf(item(row)) == file) {
            setListIndex(row);
            scrollToItem(item(row));
            return true;
        }
    }
    return false;
}

int FileList::listIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void FileList::setListIndex(int index)
{
    if (index < 0 || index >= fileCount()) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString FileList::fileName() const
{
    const int index = listIndex();
    return index < 0 ? QString() : common::lastComponent(pathOf(item(index)));
}

QString FileList::filePath() const
{
    const int index = listIndex();
    return index < 0 ? QString() : pathOf(item(index));
}

void FileList::entryChosen(const QModelIndex &index)
{
    if (isOpenEntry(index))
        emit openRequested();
}

bool FileList::isCut(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int whole = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return visualRect(index).intersected(viewport()->rect()).width() < whole;
}

// The first folder's files are known by their names; any other shows where it
// lies.
bool FileList::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString path = index.isValid() ? pathOf(item(index.row())) : QString();
    const bool elsewhere =
        !path.isEmpty()
        && path != common::join(mPath, common::lastComponent(path));
    if (elsewhere)
        QToolTip::showText(help->globalPos(), common::shown(path), viewport(), visualRect(index));
    else if (index.isValid() && isCut(index))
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
    // Ctrl+Space deselect the entry, a move onto the open entry select nothing:
    // all leave the chosen entry selected.
    if (!index.isValid() || isOpenEntry(index))
        return QItemSelectionModel::NoUpdate;
    const auto command = QListWidget::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return command;
}

} // namespace converter
