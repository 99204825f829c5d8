#pragma once

#include <QString>
#include <QTreeView>

#include <memory>

class QFileIconProvider;
class QFileSystemModel;

namespace common {

// A tree of folders, and of the .wsz and .zip skin archives among them, for
// choosing a skin. A single click on an entry, or Enter on the selected one,
// reports that entry's full path.
class FolderTree : public QTreeView
{
    Q_OBJECT

public:
    explicit FolderTree(QWidget *parent = nullptr);
    ~FolderTree() override;

    // Opens the tree on that folder: its ancestors expanded, the folder itself
    // expanded, selected and scrolled into view.
    void setCurrentFolder(const QString &path);

    // The full path of the selected entry; empty when none is selected.
    QString selectedPath() const;

    // The full path of the entry at that index.
    QString pathAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &path) const;

signals:
    void folderClicked(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scrollToCurrent();

    std::unique_ptr<QFileIconProvider> mIcons; // outlives the model, which uses it
    QFileSystemModel *mModel;
    QString mCurrent;
};

} // namespace common
