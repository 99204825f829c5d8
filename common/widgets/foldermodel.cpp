#include "common/widgets/foldermodel.h"

#include "common/archivesource.h"
#include "common/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <iterator>
#include <utility>

namespace common {

struct FolderModel::Entry
{
    QString name;
    bool folder = true;
};

struct FolderModel::Node
{
    QString name; // as shown
    QString path; // '/' between components
    bool folder = true;
    bool listed = false;
    bool pinned = false; // on a path that was opened, though listings leave it out
    Node *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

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

// The desktop theme's folder icon, which loads only the sizes drawn. Without a
// theme, the style's smallest folder picture, the size the trees draw: the
// style's own icon decodes all of its sizes when it is made, which cost more
// than the rest of a tree's start.
QIcon folderIcon()
{
    const QString name = QStringLiteral("folder");
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(QApplication::style()->standardPixmap(QStyle::SP_DirIcon));
}

// Folders first, then by name as people read it: case ignored, a run of digits
// by its value ("skin 9" before "skin 10"), whatever the locale; names that
// differ only in case keep one fixed order.
int naturalCompare(const QString &left, const QString &right)
{
    qsizetype i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < left.size() && left[ei].isDigit())
                ++ei;
            while (ej < right.size() && right[ej].isDigit())
                ++ej;
            // Leading zeros count for nothing; then the longer number is larger.
            QStringView a = QStringView(left).mid(i, ei - i), b = QStringView(right).mid(j, ej - j);
            while (a.size() > 1 && a.front() == QLatin1Char('0'))
                a = a.mid(1);
            while (b.size() > 1 && b.front() == QLatin1Char('0'))
                b = b.mid(1);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order;
            i = ei;
            j = ej;
            continue;
        }
        const char32_t a = left[i].toCaseFolded().unicode(), b = right[j].toCaseFolded().unicode();
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    return i < left.size() ? 1 : (j < right.size() ? -1 : 0);
}

bool before(bool leftFolder, const QString &left, bool rightFolder, const QString &right)
{
    if (leftFolder != rightFolder)
        return leftFolder;
    const int order = naturalCompare(left, right);
    return order != 0 ? order < 0 : left < right;
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void renumber(std::vector<std::unique_ptr<FolderModel::Node>> &children, std::size_t from)
{
    for (std::size_t i = from; i < children.size(); ++i)
        children[i]->row = int(i);
}
} // namespace

FolderModel::FolderModel(QObject *parent)
    : QAbstractItemModel(parent)
    , mRoot(std::make_unique<Node>())
{
    mRoot->listed = true;
    for (const QFileInfo &drive : QDir::drives()) {
        auto node = std::make_unique<Node>();
        node->path = drive.absoluteFilePath();
        node->name = node->path == QLatin1String("/") ? node->path
                                                      : QDir::toNativeSeparators(node->path).chopped(1);
        node->parent = mRoot.get();
        node->row = int(mRoot->children.size());
        mRoot->children.push_back(std::move(node));
    }
    mSettle.setSingleShot(true);
    mSettle.setInterval(kSettleMs);
    connect(&mSettle, &QTimer::timeout, this, &FolderModel::settle);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this, &FolderModel::folderChanged);
}

FolderModel::~FolderModel() = default;

FolderModel::Node *FolderModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : mRoot.get();
}

QModelIndex FolderModel::indexFor(Node *node) const
{
    return node == mRoot.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *folder = nodeAt(parent);
    if (column != 0 || row < 0 || row >= int(folder->children.size()))
        return {};
    return createIndex(row, 0, folder->children[std::size_t(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex &child) const
{
    return child.isValid() ? indexFor(nodeAt(child)->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : int(nodeAt(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::DecorationRole:
        // Made once, when first drawn: without an icon theme the style would
        // decode its folder picture again for every folder listed.
        if (node->folder) {
            if (mFolderIcon.isNull())
                mFolderIcon = folderIcon();
            return mFolderIcon;
        }
        if (mPackedIcon.isNull())
            mPackedIcon = packedSkinIcon();
        return mPackedIcon;
    default:
        return {};
    }
}

QVariant FolderModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

bool FolderModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeAt(parent);
    // Folders not yet listed may hold something: they get a fold mark until opened.
    return node->folder && (!node->listed || !node->children.empty());
}

bool FolderModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *node = nodeAt(parent);
    return node->folder && !node->listed;
}

void FolderModel::fetchMore(const QModelIndex &parent)
{
    list(nodeAt(parent));
}

void FolderModel::list(Node *folder)
{
    std::vector<Entry> entries;
    // Hidden entries stay out, as file managers leave them out; broken links too.
    QDirIterator it(folder->path, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            entries.push_back({info.fileName(), true});
        else if (hasSkinArchiveEnding(info.fileName()) && info.isFile())
            entries.push_back({info.fileName(), false});
    }
    for (const auto &child : folder->children)
        if (child->pinned && QFileInfo::exists(child->path))
            entries.push_back({child->name, child->folder});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return before(a.folder, a.name, b.folder, b.name);
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry &a, const Entry &b) {
                                  return a.folder == b.folder && a.name == b.name;
                              }),
                  entries.end());
    folder->listed = true;
    emit listingAboutToChange();
    applyListing(folder, std::move(entries));
    emit listingChanged();
}

// Rows that stay keep their nodes (and what the view knows of them: open, selected);
// only the ones that came or went are announced, each run of neighbours at once:
// a view lays a folder's rows out once for its first listing, not once a row.
void FolderModel::applyListing(Node *folder, std::vector<Entry> entries)
{
    const auto &children = folder->children;
    const auto sortsBefore = [](const Node &node, const Entry &entry) {
        return before(node.folder, node.name, entry.folder, entry.name);
    };
    std::size_t i = 0;
    std::size_t e = 0;
    while (e < entries.size()) {
        std::size_t gone = i;
        while (gone < children.size() && sortsBefore(*children[gone], entries[e]))
            ++gone;
        if (gone > i)
            dropRows(folder, i, gone);
        if (i < children.size() && children[i]->folder == entries[e].folder
            && children[i]->name == entries[e].name) {
            ++i;
            ++e;
            continue;
        }
        // The new entries that come before the next row that stays or goes.
        std::size_t end = e + 1;
        while (end < entries.size()
               && (i == children.size()
                   || before(entries[end].folder, entries[end].name, children[i]->folder,
                             children[i]->name)))
            ++end;
        addRows(folder, i, entries.data() + e, entries.data() + end);
        i += end - e;
        e = end;
    }
    if (i < children.size())
        dropRows(folder, i, children.size());
}

// The rows of a folder from `from` up to `to` go, and the folders below them.
void FolderModel::dropRows(Node *folder, std::size_t from, std::size_t to)
{
    auto &children = folder->children;
    beginRemoveRows(indexFor(folder), int(from), int(to) - 1);
    for (std::size_t k = from; k < to; ++k)
        forget(children[k].get());
    children.erase(children.begin() + std::ptrdiff_t(from), children.begin() + std::ptrdiff_t(to));
    renumber(children, from);
    endRemoveRows();
}

// The entries come in as rows of the folder from `at` on, announced at once.
void FolderModel::addRows(Node *folder, std::size_t at, const Entry *first, const Entry *last)
{
    auto &children = folder->children;
    std::vector<std::unique_ptr<Node>> added;
    added.reserve(std::size_t(last - first));
    for (const Entry *entry = first; entry != last; ++entry) {
        auto node = std::make_unique<Node>();
        node->name = entry->name;
        node->path = childPath(folder->path, entry->name);
        node->folder = entry->folder;
        node->parent = folder;
        added.push_back(std::move(node));
    }
    beginInsertRows(indexFor(folder), int(at), int(at + added.size()) - 1);
    children.insert(children.begin() + std::ptrdiff_t(at), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    renumber(children, at);
    endInsertRows();
}

// A folder that goes stops being watched, and so does every folder below it.
void FolderModel::forget(Node *node)
{
    if (mWatched.remove(node->path))
        mWatcher.removePath(node->path);
    mChanged.remove(node->path);
    for (const auto &child : node->children)
        forget(child.get());
}

QModelIndex FolderModel::indexOf(const QString &path)
{
    const QFileInfo target(QDir::cleanPath(common::typed(path)));
    if (!target.isAbsolute() || !target.exists())
        return {};
    const QString wanted = target.absoluteFilePath();
    Node *node = driveHolding(wanted);
    if (!node)
        return {};
    const QStringList parts = wanted.mid(node->path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < parts.size() && node; ++k)
        node = childNamed(node, parts[k], k + 1 == parts.size());
    return node ? indexFor(node) : QModelIndex();
}

// The drive the absolute path lies on, the last of those it begins with; none
// when it lies on no listed drive.
FolderModel::Node *FolderModel::driveHolding(const QString &path) const
{
    Node *holding = nullptr;
    for (const auto &drive : mRoot->children)
        if (path.startsWith(drive->path, Qt::CaseInsensitive))
            holding = drive.get();
    return holding;
}

// The folder's entry of that name, the folder listed first. One that listings
// leave out is pinned when it exists as a folder, or as a skin archive at the
// end of the path (`last`); none otherwise.
FolderModel::Node *FolderModel::childNamed(Node *folder, const QString &name, bool last)
{
    if (!folder->listed)
        list(folder);
    const auto found = std::find_if(folder->children.begin(), folder->children.end(),
                                    [&](const auto &child) { return child->name == name; });
    if (found != folder->children.end())
        return found->get();
    const QString path = childPath(folder->path, name);
    const QFileInfo info(path);
    if (!info.isDir() && !(last && info.isFile() && hasSkinArchiveEnding(name)))
        return nullptr;
    return pin(folder, name, path, info.isDir());
}

// Adds an entry that listings leave out to the folder at its sorted place, and
// keeps it there.
FolderModel::Node *FolderModel::pin(Node *folder, const QString &name, const QString &path,
                                    bool isFolder)
{
    auto &children = folder->children;
    const auto at = std::find_if(children.begin(), children.end(), [&](const auto &child) {
        return !before(child->folder, child->name, isFolder, name);
    });
    const int row = int(at - children.begin());
    auto pinned = std::make_unique<Node>();
    pinned->name = name;
    pinned->path = path;
    pinned->folder = isFolder;
    pinned->pinned = true;
    pinned->parent = folder;
    Node *added = pinned.get();
    beginInsertRows(indexFor(folder), row, row);
    children.insert(at, std::move(pinned));
    renumber(children, std::size_t(row));
    endInsertRows();
    return added;
}

QString FolderModel::pathAt(const QModelIndex &index) const
{
    return index.isValid() ? nodeAt(index)->path : QString();
}

void FolderModel::setWatched(const QModelIndex &folder, bool watched)
{
    Node *node = nodeAt(folder);
    if (!folder.isValid() || !node->folder)
        return;
    if (!watched) {
        if (mWatched.remove(node->path))
            mWatcher.removePath(node->path);
        mChanged.remove(node->path);
        return;
    }
    if (mWatched.contains(node->path))
        return;
    mWatched.insert(node->path, node);
    mWatcher.addPath(node->path);
    // What changed while the folder was closed shows soon after it opens again,
    // once the view has laid out what it knows.
    if (!node->listed) {
        list(node);
    } else {
        mChanged.insert(node->path);
        if (!mSettle.isActive())
            mSettle.start();
    }
}

// The watch is dropped until the folder is listed again: a burst of changes wakes
// the program once.
void FolderModel::folderChanged(const QString &path)
{
    if (!mWatched.contains(path))
        return;
    mWatcher.removePath(path);
    mChanged.insert(path);
    if (!mSettle.isActive())
        mSettle.start();
}

void FolderModel::settle()
{
    const QSet<QString> changed = std::exchange(mChanged, {});
    for (const QString &path : changed) {
        Node *node = mWatched.value(path);
        if (!node)
            continue;
        // Watched again before listing, so that nothing after the listing is missed.
        if (!mWatcher.directories().contains(path))
            mWatcher.addPath(path);
        list(node);
    }
}

} // namespace common
