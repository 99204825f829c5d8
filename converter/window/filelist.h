#pragma once

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace converter {

// The names of the files of some folders that match a pattern, such as the
// import files beside the converter and those of the user's own folder, and of
// files opened one by one. Once an entry is selected one always stays
// selected: the converter reads the selection whenever the user converts or
// saves, and a list emptied by a stray Ctrl+click would lose the import file.
// The list follows its folders: files added, removed or renamed there show at
// once, and the selected file stays selected while it is there; a folder that
// does not exist yet shows its files once it is made. A list made hidden follows
// them from its first frame on. A name too long for the
// list shows whole as its tooltip, and a file of another folder than the first
// shows its whole path; a name listed twice is followed by its folder's name.
class FileList : public QListWidget
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    // The folders and files the list is given may be named in the system's
    // notation; it keeps and gives back every path in the programs' ('/').

    // The first folder listed.
    QString path() const { return mPath; }
    void setPath(const QString &path);
    // The folders listed after it, in order.
    QStringList moreFolders() const { return mMoreFolders; }
    void setMoreFolders(const QStringList &folders);
    // Both at once.
    void setFolders(const QString &path, const QStringList &moreFolders);

    // One or more wildcard patterns separated by ';'. Skins and import files come
    // from Windows, so the patterns ignore case.
    QString pattern() const { return mPattern; }
    void setPattern(const QString &pattern);

    // Lists a file of any folder after those of the folders, unless it is listed
    // already, and selects it.
    void openFile(const QString &path);
    // Selects the entry of that file; false when it is not listed.
    bool selectFile(const QString &path);

    // An entry at the end that is no file, such as "Open import file…": a click
    // on it, or Enter, asks for a file (openRequested) and selects nothing.
    void setOpenEntry(const QString &text);

    // The selected entry's index; -1 while nothing is selected.
    int listIndex() const;
    void setListIndex(int index);

    // The selected entry's name, without its folder; empty while nothing is selected.
    QString fileName() const;
    // The selected entry's whole path, in the programs' notation ('/'); empty
    // while nothing is selected.
    QString filePath() const;
    // How many files are listed.
    int fileCount() const;

signals:
    void openRequested();

protected:
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    QStringList folders() const;
    QStringList listing() const;
    void refresh();
    void follow();
    void watchFolders();
    void label();
    void addOpenEntry();
    bool isOpenEntry(const QModelIndex &index) const;
    bool isCut(const QModelIndex &index) const;
    void entryChosen(const QModelIndex &index);

    QFileSystemWatcher mWatcher;
    QTimer mFollow;
    QString mPath;
    QStringList mMoreFolders;
    QStringList mOpened;
    QString mOpenEntry;
    QString mPattern = QStringLiteral("*.*");
    bool mFollowing = false; // the folders are watched
};

} // namespace converter
