#pragma once

#include "common/desktop/manual.h"
#include "common/desktop/skinpicker.h"
#include "viewer/editwatch.h"
#include "viewer/keptedits.h"
#include "viewer/launcher.h"
#include "viewer/skinloader.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class QSettings;
class QTimer;

namespace common {
class FolderTree;
class RecentSkins;
} // namespace common

namespace viewer {

class ImageSlot;

// The classic desktop colours the window is drawn in.
inline const QColor kDesktopColour = QColor(58, 110, 165);
inline const QColor kScrollBarColour = QColor(200, 200, 200);
// How far down and to the right of each other the windows of copies running at
// once come up: about a title bar's height, as the system cascades windows.
inline constexpr QPoint kCopyStep(26, 26);
// What `orlenda --help` says the program does with its SKIN.
inline const QString kLaunchAbout = QStringLiteral(
    "Shows the fifteen bitmaps of a Winamp skin in one window; a double click on one\n"
    "opens it in the image editor.\n"
    "\n"
    "SKIN, a skin folder or a .wsz or .zip archive, is shown at once.\n");
// What the About box says the viewer is.
inline constexpr char kAboutViewer[] = QT_TRANSLATE_NOOP(
    "viewer::ViewerWindow",
    "The skin viewer: shows the fifteen bitmaps of a Winamp skin, and opens each in the image editor.");

// Where the viewer keeps what it remembers from one start to the next (the
// recent skins): orlenda/orlenda.ini in the user's configuration folder.
QString viewerSettingsFile();

// The skin viewer: a folder tree, the fifteen bitmaps of the selected skin at
// their places, and the selected skin's folder at the bottom, in a drawing area
// of the designed size under the menu bar.
class ViewerWindow : public QWidget, private SkinDisplay
{
    Q_OBJECT

public:
    // `settingsFile`: where the recent skins are kept; empty, nothing is
    // remembered.
    ViewerWindow(std::unique_ptr<Launcher> launcher, const QString &settingsFile, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    const SkinLoader &loader() const { return mLoader; }

    // Opens the viewer on a skin named on the command line, picked in the Open
    // Skin dialog, dropped on the window or chosen among the recent skins: the
    // tree opened on it, and the skin shown as if clicked, and added to the
    // recent skins. One that shows nothing (it holds no main.bmp, or cannot be
    // read) is refused as below.
    void openSkin(const QString &path);
    // A skin named on the command line that cannot be opened: the label names it
    // and says why, over as many lines as that takes, until a skin is shown; the
    // frame grows upwards to hold them. The tree is opened on it when it lists it.
    void refuseSkin(const QString &path, const QString &why);

    // The viewer asks before it writes an edited bitmap back into a packed skin,
    // and tells where a changed copy is kept when it is not written back. By
    // default with message boxes; tests record them.
    using Ask = std::function<bool(const QString &question)>;
    using Tell = std::function<void(const QString &text)>;
    void setAsk(Ask ask) { mAsk = std::move(ask); }
    void setTell(Tell tell) { mTell = std::move(tell); }

    // The name of the editor a double click opens, for the frame's caption;
    // empty when there is none, and a double click then says how to set one.
    // Asked at start and again at each double click. By default the desktop's
    // own answer (editorName()); tests give theirs.
    using EditorName = std::function<QString()>;
    void setEditorName(EditorName editorName);

    // How Open Skin asks for a skin, and how the manual is handed to the
    // desktop. By default the desktop's dialogs and viewer; tests give theirs.
    void setChooseSkin(common::ChooseSkin choose) { mChooseSkin = std::move(choose); }
    void setOpenUrl(common::OpenUrl open) { mOpenUrl = std::move(open); }

    // A click on a folder or a packed skin in the tree, or a move onto it with
    // the keyboard: its bitmaps are shown.
    void showSkin(const QString &path);
    // A click: as showSkin(), and a skin shown goes into the recent skins.
    void clickSkin(const QString &path);
    // A double click on a slot: its bitmap goes to the image editor; a packed
    // skin's copy still out goes again, as it is.
    void editSlot(int index);
    // Enter on a slot: as a double click on it.
    void editFocusedSlot();
    // F5: the skin on show is read again.
    void reloadSkin();

    // The end of the session, or a stop request (SIGTERM, SIGHUP): the copies
    // handed out are kept as a close keeps them, without a word, for the next
    // start tells of those that hold edits; the close that follows (the
    // session's end closes every window) says nothing either.
    void endQuietly();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setUpFace();
    void buildSlots();
    void buildSkinTree();
    void buildSkinFrame();
    void buildSkinLabel();
    void setUpNotices();
    void setUpEditing();
    void setUpFocusOrder();
    void buildMenus();
    void pickSkin(common::SkinPick pick);
    void openManual();
    void followFocus(QWidget *now);
    void showRefusal(const QString &path, const QString &why);
    void openSkinsFolder();
    void slotEdited(const HandedOver &edit);
    void writeEditBack(const HandedOver &edit);
    void startEditor(const EditRequest &request);
    // Removes what the unpack folder holds but the copies handed out; returns
    // what could not be removed.
    QStringList removeUnpackedCopies();
    void tellWaitingEdits();

    void showPicture(int slot, const picture::Picture &picture) override;
    void clearSlot(int slot) override;
    void setSlotToolTip(int slot, const QString &text) override;
    void setLabel(const QString &text) override;
    void showNotice(const QString &text) override;
    void showEditor(const QString &editor);
    void showLabel();
    void showLine(const QString &text);

    std::unique_ptr<Launcher> mLauncher;
    // Bitmaps of packed skins are unpacked here for the editor, in the folder
    // of kept edits; made on the first double click on one, it goes with the
    // window but for the copies handed out.
    UnpackFolder mUnpacked;
    SkinLoader mLoader;
    EditWatch mEdits;
    Ask mAsk;
    Tell mTell;
    EditorName mEditorName;
    QString mEditor; // the one the caption names
    QString mSkinOnShow;  // the skin the label names, as the loader or a refusal gave it; empty for none
    QString mLabelText;   // the selected skin, or the refused one, as the label names it
    QString mLabelReason; // why the skin named is refused; empty for a selected skin
    QString mWaitingEdits; // that edits kept by an earlier run wait, for the label's tooltip
    bool mEndedQuietly = false; // by endQuietly(): nobody is there to read a word
    QTimer *mNoticeEnd;
    std::unique_ptr<QSettings> mSettings;
    common::RecentSkins *mRecentSkins;
    common::ChooseSkin mChooseSkin;
    common::OpenUrl mOpenUrl;
    QWidget *mDrawingArea;
    QMenuBar *mMenuBar;
    QAction *mOpenInEditor;
    int mFocusedSlot = -1; // the slot with the keyboard focus, for Open in Editor; -1 for none
    QMetaObject::Connection mFollowingFocus;
    common::FolderTree *mSkinTree;
    QGroupBox *mSkinFrame; // "Selected Skin", around the label
    QLabel *mSkinLabel;
    std::array<ImageSlot *, kSlotCount> mSlots;
};

// Ends the window as a stop request (SIGTERM, SIGHUP, Ctrl-C) or the end of the
// desktop session asks: the copies handed out are kept as a close keeps them
// (ViewerWindow::endQuietly()), and a stop request then ends the process as it
// ends a program left to it.
void endOnStopRequests(ViewerWindow &window);

} // namespace viewer
