#pragma once

#include "common/desktop/manual.h"
#include "common/desktop/skinpicker.h"
#include "converter/import/importer.h"
#include "converter/import/notify.h"
#include "converter/session.h"
#include "converter/window/gapfillingsetup.h"
#include "converter/window/pixelorigins.h"
#include "converter/window/runwatch.h"
#include "converter/window/windowdiagnostics.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSettings;
class QToolButton;

namespace common {
class FolderTree;
class RecentSkins;
} // namespace common

namespace converter {

class CanvasView;
class GapFillingMenu;
class FileList;

// The window's own texts in English, shown through tr().
inline constexpr char kSelectImportFile[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Please select an import file!");
inline constexpr char kWindowCaption[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Quoril Pro Skin Converter  V1.0");
inline const QString kMessageTitle = QStringLiteral("Trelvane");
inline constexpr char kOpenImportFile[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Open import file\u2026");
inline constexpr char kBrowse[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Browse\u2026");
inline constexpr char kFreshBitmaps[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Fresh bitmaps for every skin");
inline constexpr char kResetBitmaps[] = QT_TRANSLATE_NOOP("converter::ConverterWindow", "Reset the bitmaps");
// What the About box says the program is.
inline constexpr char kAboutConverter[] = QT_TRANSLATE_NOOP(
    "converter::ConverterWindow", "Turns Winamp skins into Quoril Pro skins with an import file.");
// What `trelvane --help` says the program does with its SKIN.
inline const QString kLaunchAbout = QStringLiteral(
    "Opens the skin converter's window, which turns Winamp skins into Quoril Pro\n"
    "skins with an import file.\n"
    "\n"
    "SKIN, a skin folder or a .wsz or .zip archive, is selected in the skin tree\n"
    "and clicked as soon as an import file is selected (at once when only one is\n"
    "listed, or one is named with --import); until then the window asks for one.\n"
    "\n"
    "trelvane-cli converts skins from the command line.\n");

// Where the window finds the user's own import files, and where it keeps what
// it remembers from one start to the next.
struct UserPlaces
{
    QString importFolder;
    QString settingsFile; // empty: nothing is remembered
};

// The user's: userImportFolder(), and trelvane/trelvane.ini in the user's
// configuration folder.
UserPlaces userPlaces();

// Whether the user may create files in that folder (as root: nearly always).
bool isWritableFolder(const QString &folder);

// Where the user keeps their own files and the Save Path starts when the
// program's folder is not theirs to write to: their Documents folder on
// Windows, their home folder elsewhere.
QString userSaveFolder();

// The converter's window: the user picks an import file and a Winamp skin
// folder, sees the two bitmaps the import file builds from the skin, and saves
// them as a Quoril Pro skin. Everything it does is the converter library's work;
// the window only gathers what the user chose and shows the bitmaps.
//
// Beside its message boxes the window says what went wrong without a box: the
// problems of the last run, a skin archive that could not be read and a save
// that did not complete are counted by a small indicator at the bottom right
// (kept under the bitmaps, which may grow over it) and listed in its tooltip,
// and the bitmaps' tooltips explain the pixel pointed at and name the run's
// first problems.
class ConverterWindow : public QWidget
{
    Q_OBJECT

public:
    // The import files and their templates lie in the program's own folder and
    // in the user's import folder; the folder tree opens on the skins folder,
    // or on the skin last clicked in an earlier start.
    ConverterWindow(const QString &programFolder, const QString &skinsFolder,
                    QWidget *parent = nullptr);
    ConverterWindow(const QString &programFolder, const QString &skinsFolder,
                    const UserPlaces &user, QWidget *parent = nullptr);
    ~ConverterWindow() override;

    // Everything the converter tells the user; by default a message box.
    void setNotify(Notify notify) { mNotify = std::move(notify); }

    // How the user picks an import file of any folder, starting in that one; an
    // empty path when they pick none. By default a file dialog.
    using ChooseFile = std::function<QString(const QString &startFolder)>;
    void setChooseImportFile(ChooseFile choose) { mChooseImportFile = std::move(choose); }
    // How the user picks the folder to save into, starting in that one; an empty
    // path when they pick none. By default a folder dialog.
    void setChooseSaveFolder(ChooseFile choose) { mChooseSaveFolder = std::move(choose); }

    // How the user picks a skin for Open Skin… and Open Skin Folder…; by
    // default the desktop's dialogs.
    void setChooseSkin(common::ChooseSkin choose) { mChooseSkin = std::move(choose); }

    // How the manual and the import folder are handed to the desktop; by
    // default its viewer and its file manager.
    void setOpenUrl(common::OpenUrl open) { mOpenUrl = std::move(open); }

    // Selects that import file, listing it when no folder of the list holds it
    // (`trelvane --import FILE`).
    void setImportFile(const QString &path);

    // Opens the window on a skin named when the program was started: the skin is
    // selected in the tree and clicked. With no import file selected the only
    // one listed is selected; with several the click asks for one, as any
    // folder click does, and the skin is clicked as soon as the user selects one,
    // unless the user has clicked another skin meanwhile.
    void openSkin(const QString &path);

    // How runs fill a skin's gaps (the program takes it from its environment);
    // what could not be set up is said with every run's problems.
    // The environment sets the start's filling over what the user picked in an
    // earlier start, each of its two parts it names; the menu shows it, and what
    // the user picks in the menu then holds.
    void setGapFilling(const GapFillingSetup &setup);

    // The menu of how gaps are filled, for the window's menu bar.
    QMenu *gapFillingMenu() const;

public slots:
    // What a click on a skin in the tree does: runs the selected import file
    // against it, or asks for an import file while none is selected.
    void convertSkin(const QString &path);
    // What the save button does: saves the bitmaps as the skin named, with the
    // template of the import file selected.
    void saveSkin();
    void showLockWait();
    // Sets the bitmaps back to their start, as the window starts them.
    void resetBitmaps();

protected:
    // A skin dropped on the window opens as a click on it in the tree does; an
    // import file dropped is selected as Open Import File… selects it; anything
    // else is refused in a box that says why.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void pickSkin(common::SkinPick pick);
    QString pickStart() const;
    void openImportFolder();
    void openManual();
    void buildControls();
    void buildFreshBitmaps();
    void buildResetAction();
    void nameControls();
    void remember(const QString &key, const QVariant &value);
    void restoreChoices();
    void setUpFace();
    void buildIndicator();
    void buildExportFrame();
    void buildBrowseSavePath();
    void buildSkinAndImportFrames();
    void buildBitmapViews();
    void setUpKeyboard();
    void showStartingFolders();
    void run(const QString &skin);
    void runAgain();
    void waitForFiles(const QString &why);
    void importFileChosen();
    void openImportFile();
    void browseSaveFolder();
    void buildGapFillingMenu();
    void pickStandIns(bool on);
    void pickFallback(const QString &skin);
    void applyGapFilling();
    QString saveDestination() const;
    void startFresh();
    void sayWhyNotRun(const QString &skin, const ImportOutcome &outcome);
    void tell(const QString &text);
    void showMessage(const QString &text);
    QString importFile() const;
    void showBitmaps();
    void clickOpenedSkin();
    void showDiagnostics();
    QString explainPixel(int bitmap, QPoint pixel) const;

    QString mProgramFolder;
    QString mSkinsFolder;
    UserPlaces mUser;
    std::unique_ptr<QSettings> mSettings;
    QString mOpenedSkin; // named at start, waiting for an import file to be selected
    QString mRunSkin;    // the skin of the last run, which runs again when it changes
    // Why the last run converted nothing of its skin, which a save then says
    // instead of saving; empty when it converted.
    QString mNotConverted;
    bool mRunningAgain = false; // a run of its own: what it says goes to the indicator
    bool mRunning = false;
    bool mRunAgainAfter = false; // what it read changed while a run or save was under way
    std::atomic<bool> mStopLockWait{false};      // set from the box of a save's wait
    std::unique_ptr<QProgressDialog> mLockWaitBox; // shown while a save waits for its lock
    Notify mNotify;
    ChooseFile mChooseImportFile;
    common::ChooseSkin mChooseSkin;
    common::OpenUrl mOpenUrl;
    common::RecentSkins *mRecentSkins = nullptr;
    ChooseFile mChooseSaveFolder;
    QColor mSourceBackground;
    ConverterSession mSession;
    PixelOrigins mOrigins;
    WindowDiagnostics mDiagnostics;
    RunWatch mWatch;

    QWidget *mDrawingArea = nullptr; // the controls at their designed places
    QMenuBar *mMenuBar = nullptr;
    QAction *mSaveAction = nullptr;
    QGroupBox *mExportFrame = nullptr;
    QGroupBox *mSkinFrame = nullptr;
    QGroupBox *mImportFrame = nullptr;
    common::FolderTree *mSkinTree = nullptr;
    FileList *mImportFiles = nullptr;
    QLineEdit *mSavePath = nullptr;
    QToolButton *mBrowseSavePath = nullptr;
    QLineEdit *mSkinName = nullptr;
    QPushButton *mSaveButton = nullptr;
    QLabel *mSavePathCaption = nullptr;
    QLabel *mSkinNameCaption = nullptr;
    std::array<CanvasView *, 3> mBitmapViews{};
    QToolButton *mIndicator = nullptr;
    GapFillingMenu *mGapFillingMenu = nullptr;
    GapFilling mFilling; // as picked, or as the environment set it
    QString mSubstitutesProblem; // the environment's, until the user picks otherwise
    QString mFallbackProblem;
    QCheckBox *mFreshBitmaps = nullptr;
    QAction *mResetBitmaps = nullptr;
};

} // namespace converter
