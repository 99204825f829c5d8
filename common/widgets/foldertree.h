#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeView>

namespace common {

class FolderModel;

// A tree of folders, and of the skin archives among them (FolderModel), for
// choosing a skin. A single click on an entry, or Enter on the selected one,
// reports that entry's full path; so does a move of the selection with the
// keyboard, as a signal of its own, for windows to which passing an entry is
// choosing it.
//
// A click is the user's own, on an entry they could see: a press and release
// on the same entry once the tree has drawn its entries, or a press of Enter
// (held down, it clicks once). The entries a tree makes, opens, selects or
// lists never click by themselves, nor does a press on a tree that had drawn
// none yet (a click that brings the window to the front as it comes up), where
// the entries it makes would come under the pointer.
//
// The tree stays where the user puts it: a click never scrolls sideways past the
// start of the clicked name, and once the user has scrolled, clicked or typed,
// nothing moves the view on its own (entries that come or go above keep the
// entries in sight where they are). Until then, the opened entry is kept in view,
// with the tree at its left edge unless the entry (or, opened, the entries below
// it) lies too deep for the start of its name to show from there. Names cut by
// the tree's edges show whole as a tooltip.
//
// A tree made hidden lists nothing until its first frame is drawn: its entries
// are made right after that frame, and the folders it was asked to open while
// hidden are opened then, in the order asked. The window it is in comes up at
// once, without waiting for the file system. Asking the tree for an entry or the
// selection makes them at once.
class FolderTree : public QTreeView
{
    Q_OBJECT

public:
    explicit FolderTree(QWidget *parent = nullptr);
    ~FolderTree() override;

    // Opens the tree on that folder or skin archive: its ancestors expanded, a
    // folder itself expanded, the entry selected and scrolled into view. A
    // folder that holds folders shows at the top with them below it; an entry
    // without any (a skin folder, an archive) shows among the entries beside it.
    // While the tree is hidden and has made no entries yet, the folder is opened
    // with them.
    void setCurrentFolder(const QString &path);

    // The full path of the selected entry; empty when none is selected.
    QString selectedPath() const;

    // The full path of the entry at that index.
    QString pathAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &path) const;

    // Scrolls up and down as asked, but sideways only as far as needed to show
    // the start of the entry's name, never past it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void folderClicked(const QString &path);
    // The user moved the selection to that entry with the keyboard: arrow keys,
    // Home, End, the page keys, or the first letters of its name.
    void folderReachedByKeyboard(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Makes the entries, the first time, and opens the folders asked for meanwhile.
    void fill();
    void open(const QString &path);
    void scrollToCurrent();
    int nameStartWidth(const QModelIndex &index) const;
    void showNameStart(const QModelIndex &index, int wanted);
    void userTookOver();
    // The width the entry's icon and name take, from its left edge.
    int nameWidth(const QModelIndex &index) const;
    void keepAnchor();
    void restoreAnchor();

    FolderModel *mModel;
    QPersistentModelIndex mCurrent; // the opened entry, followed until the user acts
    QPersistentModelIndex mAnchor;  // the top entry in sight while rows change
    int mAnchorTop = 0;
    bool mFilled = false;     // the model is attached
    bool mEntriesDrawn = false; // a frame with the entries has been drawn
    bool mPressIgnored = false; // the button went down on no entry the user saw: ignored until let go
    bool mAfterIgnoredPress = false; // so the next press of a double click is a first press
    bool mOpening = false;    // opening a folder, which scrolls to it at the end
    QStringList mPendingOpens;
};

} // namespace common
