#pragma once

#include <QAbstractItemModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTimer>

#include <memory>

namespace common {

// The folders of the file system, and the skin archives among them (every ending
// the archive reader opens: skinArchiveEndings()), sorted as file managers sort (folders first, numbers by value, case ignored).
// A folder is listed when it is first opened, in the calling thread, so rows never
// move behind the caller's back; only the folders the tree shows open are
// watched. Changes in a watched folder are gathered for a moment and the folder
// is listed once for all of them: a folder whose files come and go many times a
// second costs one listing per moment, and a folder not open costs nothing.
class FolderModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // How long changes in a folder are gathered before it is listed again.
    static constexpr int kSettleMs = 1000;

    // One listed entry; opaque outside the model.
    struct Node;

    explicit FolderModel(QObject *parent = nullptr);
    ~FolderModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // None: the trees hide their header, and a header with a title is measured
    // in a bold font whenever the column is fitted to its names.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The entry of that folder or archive, listing the folders on the way. A folder
    // on the way that listings leave out (a hidden one such as ~/.wine) is added
    // and kept, so that any existing path can be opened. Invalid when the path
    // does not exist or names another kind of file.
    QModelIndex indexOf(const QString &path);
    // The entry's full path, with '/' between its folders; empty for none.
    QString pathAt(const QModelIndex &index) const;

    // Whether changes in that folder are followed (the tree follows open folders).
    void setWatched(const QModelIndex &folder, bool watched);

signals:
    // Around the rows that a new listing of a folder inserts and removes, so that
    // a view can keep what is in sight where it is.
    void listingAboutToChange();
    void listingChanged();

private:
    struct Entry;

    Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexFor(Node *node) const;
    Node *driveHolding(const QString &path) const;
    Node *childNamed(Node *folder, const QString &name, bool last);
    Node *pin(Node *folder, const QString &name, const QString &path, bool isFolder);
    void list(Node *folder);
    void applyListing(Node *folder, std::vector<Entry> entries);
    void dropRows(Node *folder, std::size_t from, std::size_t to);
    void addRows(Node *folder, std::size_t at, const Entry *first, const Entry *last);
    void forget(Node *node);
    void folderChanged(const QString &path);
    void settle();

    std::unique_ptr<Node> mRoot;
    QFileSystemWatcher mWatcher;
    QHash<QString, Node *> mWatched;
    QSet<QString> mChanged;
    QTimer mSettle;
    mutable QIcon mFolderIcon;
    mutable QIcon mPackedIcon;
};

} // namespace common
