#include "converter/window/converterwindow.h"

#include "common/desktop/about.h"
#include "common/desktop/drawingarea.h"
#include "common/desktop/drops.h"
#include "common/desktop/recentskins.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/widgets/bandedgroupbox.h"
#include "common/widgets/fittingfont.h"
#include "common/widgets/foldertree.h"
#include "common/widgets/programicon.h"
#include "converter/batch/batch.h"
#include "converter/save/skinwriter.h"
#include "converter/window/canvasview.h"
#include "converter/window/filelist.h"
#include "converter/window/gapfillingmenu.h"
#include "converter/window/userfolders.h"
#include "converter/window/windowaccessible.h"
#include "converter/window/windowwords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QProgressDialog>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace converter {

namespace {

// What the window tells in a box when the import file it was given by that name
// cannot run, in the words of the command line; empty for any other outcome.
QString importFailureBox(const ImportOutcome &outcome, const QString &name)
{
    QString text = windowText(importFailureMessage(outcome, name));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Why a run converted nothing of its skin, in the words of the command line;
// empty when it converted.
QString whyNotConverted(const ImportOutcome &outcome, const QString &importName,
                        const QString &skin, qsizetype filesNamed)
{
    if (outcome.result == ImportResult::SkinUnreadable)
        return windowText(archiveUnreadableMessage(common::shown(skin), outcome.reason));
    if (outcome.noSkin)
        return windowText(noSkinMessage(filesNamed, importName, common::shown(skin)));
    if (!outcome.unreadable.isEmpty())
        return windowText(outcome.unreadable);
    return windowText(importFailureMessage(outcome, importName));
}

// What a save did beyond the skin, for the indicator: what it found left by an
// interrupted run in the destination and set right, and a folder it could not
// sync.
QStringList saveNotes(const SaveResult &result, const QString &destination)
{
    QStringList notes;
    for (const Message &line : recoveryMessages(result.recovered, common::shown(destination)))
        notes << ConverterWindow::tr("Before saving, %1").arg(windowText(line));
    if (!result.folderUnsynced.isEmpty())
        notes << ConverterWindow::tr("The folder %1 could not be synced, the skin saved may not last a "
                                     "power cut: %2")
                     .arg(common::shown(destination), result.folderUnsynced);
    return notes;
}

// What the window remembers from one start to the next.
const QString kLastImportFile = QStringLiteral("importFile");
const QString kLastSkin = QStringLiteral("skin");
const QString kFreshBitmapsKey = QStringLiteral("freshBitmaps");
const QString kSavePathKey = QStringLiteral("savePath");
const QString kStandInsKey = QStringLiteral("standIns");
const QString kFallbackKey = QStringLiteral("fallback");

// What the indicator says of how the gaps of the runs are filled, when it says
// anything; empty when they are not.
QString fillingHint(const GapFilling &filling)
{
    QStringList ways;
    if (filling.substitutes)
        ways << ConverterWindow::tr("the skin's own stand-ins");
    if (!filling.fallback.isEmpty())
        ways << ConverterWindow::tr("the fallback skin %1").arg(common::shown(filling.fallback));
    return ways.isEmpty() ? QString()
                          : ConverterWindow::tr("Missing bitmaps: %1")
                                .arg(ways.join(ConverterWindow::tr(", then ")));
}

// Places and sizes are those of the window's design, in pixels of its drawing
// area or of the frame that holds the control.
void place(QWidget *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
}

} // namespace

bool isWritableFolder(const QString &folder)
{
    // Permissions as the system grants them to this user, not the mode bits
    // or attributes alone.
    return platform::mayCreateFilesIn(folder);
}

QString userSaveFolder()
{
    return common::typed(platform::userFilesFolder());
}

UserPlaces userPlaces()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                             QStringLiteral("trelvane"), QStringLiteral("trelvane"));
    return {userImportFolder(), settings.fileName()};
}

ConverterWindow::ConverterWindow(const QString &programFolder, const QString &skinsFolder,
                                 QWidget *parent)
    : ConverterWindow(programFolder, skinsFolder, userPlaces(), parent)
{
}

ConverterWindow::ConverterWindow(const QString &programFolder, const QString &skinsFolder,
                                 const UserPlaces &user, QWidget *parent)
    : QWidget(parent)
    , mProgramFolder(common::typed(programFolder))
    , mSkinsFolder(common::typed(skinsFolder))
    , mUser{common::typed(user.importFolder), user.settingsFile}
    , mNotify([this](const QString &text) { showMessage(text); })
    , mSourceBackground(QApplication::palette().color(QPalette::Highlight))
    , mSession(startingBitmaps(mSourceBackground))
    , mOrigins({mSession.bitmaps()[0].size(), mSession.bitmaps()[1].size()})
    , mDiagnostics(mOrigins)
    , mWatch(this)
{
    mWatch.setObjectName(QStringLiteral("RunWatch"));
    // Bitmap 2 stays hidden: assistive tools are not to find it.
    listShownChildrenOnly(staticMetaObject);
    listShownChildrenOnly(common::DrawingAreaWidget::staticMetaObject);
    if (!mUser.settingsFile.isEmpty())
        mSettings = std::make_unique<QSettings>(mUser.settingsFile, QSettings::IniFormat);
    mRecentSkins = new common::RecentSkins(mSettings.get(), this);
    mChooseSkin = common::skinDialogs(this);
    mOpenUrl = common::desktopOpener();
    // What the converter tells comes in the command line's English.
    mSession.setNotify([this](const QString &text) {
        tell(QCoreApplication::translate(kNotifyContext, text.toUtf8().constData()));
    });
    mSession.setLockWait({[this] { showLockWait(); }, &mStopLockWait, [] { QCoreApplication::processEvents(); }});
    mSession.setObserver(&mDiagnostics);
    mChooseImportFile = [this](const QString &startFolder) {
        return QFileDialog::getOpenFileName(this, tr("Open Import File"), startFolder,
                                            tr("Import files (*.imp *.IMP);;All files (*)"));
    };
    mChooseSaveFolder = [this](const QString &startFolder) {
        return QFileDialog::getExistingDirectory(this, tr("Save Path"), startFolder);
    };
    buildControls();
    showStartingFolders();
    restoreChoices();
}

ConverterWindow::~ConverterWindow() = default;

void ConverterWindow::buildControls()
{
    setUpFace();
    // Made before the bitmaps, so that it lies under them.
    buildIndicator();
    buildExportFrame();
    buildSkinAndImportFrames();
    buildBitmapViews();
    buildFreshBitmaps();
    buildResetAction();
    buildGapFillingMenu();
    buildMenus();
    nameControls();
    setUpKeyboard();

    connect(mSkinTree, &common::FolderTree::folderClicked, this, [this](const QString &path) {
        mOpenedSkin.clear(); // the user has chosen a skin of their own
        convertSkin(path);
    });
    connect(mImportFiles, &QListWidget::itemSelectionChanged, this,
            &ConverterWindow::importFileChosen);
    connect(mImportFiles, &FileList::openRequested, this, &ConverterWindow::openImportFile);
    connect(mSaveButton, &QPushButton::clicked, this, &ConverterWindow::saveSkin);
    connect(mBrowseSavePath, &QToolButton::clicked, this, &ConverterWindow::browseSaveFolder);
    // As typed, "~" and all: the folder is made of it at each save.
    connect(mSavePath, &QLineEdit::textEdited, this,
            [this](const QString &text) { remember(kSavePathKey, text); });
    connect(&mWatch, &RunWatch::changed, this, &ConverterWindow::runAgain);
    connect(&mWatch, &RunWatch::waiting, this, &ConverterWindow::waitForFiles);
}

void ConverterWindow::setUpFace()
{
    setObjectName(QStringLiteral("skincnv"));
    setWindowTitle(tr(kWindowCaption));
    setWindowIcon(common::programIcon(QStringLiteral("trelvane")));
    // A fixed border: no resizing and no maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The designed window is the drawing area; the menu bar lies above it.
    const common::DrawingArea drawing = common::addDrawingArea(this, QSize(727, 430));
    mDrawingArea = drawing.area;
    mMenuBar = drawing.menuBar;
    setAcceptDrops(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
}

// The bitmaps keep their places and may grow over the indicator, and their own
// tooltips say the same.
void ConverterWindow::buildIndicator()
{
    mIndicator = new QToolButton(mDrawingArea);
    mIndicator->setObjectName(QStringLiteral("Diagnostics"));
    // In the Tab order while it shows; Enter or Space lists the problems.
    mIndicator->setFocusPolicy(Qt::StrongFocus);
    mIndicator->installEventFilter(this);
    mIndicator->setAutoRaise(true);
    mIndicator->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mIndicator->setIconSize(QSize(16, 16));
    mIndicator->hide();
    // A click lists the problems at once, for those who do not wait for tooltips.
    connect(mIndicator, &QToolButton::clicked, this, [this] {
        QToolTip::showText(mIndicator->mapToGlobal(QPoint(0, 0)), mIndicator->toolTip(),
                           mIndicator);
    });
}

void ConverterWindow::buildExportFrame()
{
    mExportFrame = new QGroupBox(tr("Export"), mDrawingArea);
    place(mExportFrame, "Frame1", 167, -1, 554, 73);
    mSavePath = new QLineEdit(mExportFrame);
    place(mSavePath, "DestPath", 67, 15, 323, 22);
    mSaveButton = new QPushButton(tr("Save as Quoril Skin"), mExportFrame);
    place(mSaveButton, "BtnSave", 397, 15, 147, 49);
    mSaveButton->setAutoDefault(false);
    mSaveButton->setEnabled(false);
    mSkinName = new QLineEdit(mExportFrame);
    place(mSkinName, "SkinName", 66, 40, 325, 22);
    mSavePathCaption = new QLabel(tr("Save Path:"), mExportFrame);
    place(mSavePathCaption, "Label1", 11, 17, 55, 16);
    mSkinNameCaption = new QLabel(tr("Skin Name:"), mExportFrame);
    place(mSkinNameCaption, "Label2", 8, 44, 55, 16);
    // The two captions keep one size, the largest at which both fit.
    const QFont captions = common::fittingFont(
        mSavePathCaption->font(), {mSavePathCaption->text(), mSkinNameCaption->text()},
        std::min(mSavePathCaption->width(), mSkinNameCaption->width()));
    mSavePathCaption->setFont(captions);
    mSkinNameCaption->setFont(captions);
    buildBrowseSavePath();
}

namespace {

// The row of the export frame's title, above the Save Path box: free room right
// of the title, as high as the room between the frame's top and the box.
constexpr int kBrowseTop = 1;
constexpr int kBrowseBottom = 15; // the box's top
constexpr int kBrowseRight = 390; // the box's right end

} // namespace

// Beside the Save Path box, in the frame's title row above its right end, drawn
// as an action as "Open import file…" is, and in a font that fits the row.
void ConverterWindow::buildBrowseSavePath()
{
    mBrowseSavePath = new QToolButton(mExportFrame);
    mBrowseSavePath->setObjectName(QStringLiteral("BrowseSavePath"));
    mBrowseSavePath->setText(tr(kBrowse));
    mBrowseSavePath->setToolTip(tr("Choose the folder the skin is saved in"));
    mBrowseSavePath->setAutoRaise(true);
    mBrowseSavePath->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mBrowseSavePath->setFocusPolicy(Qt::StrongFocus);
    QPalette link = mBrowseSavePath->palette();
    link.setBrush(QPalette::ButtonText, link.brush(QPalette::Link));
    mBrowseSavePath->setPalette(link);
    const int height = kBrowseBottom - kBrowseTop;
    QFont font = mBrowseSavePath->font();
    while (QFontMetrics(font).height() > height && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    mBrowseSavePath->setFont(font);
    const int width = QFontMetrics(font).horizontalAdvance(tr(kBrowse)) + 8;
    mBrowseSavePath->setGeometry(kBrowseRight - width, kBrowseTop, width, height);
}

void ConverterWindow::buildSkinAndImportFrames()
{
    // The two frames taller than the export frame paint in bands of rows, so that
    // the first frame is painted without Qt's thread pool.
    mSkinFrame = new common::BandedGroupBox(tr("Skin directory"), mDrawingArea);
    place(mSkinFrame, "Frame2", 5, 171, 156, 253);
    mSkinTree = new common::FolderTree(mSkinFrame);
    place(mSkinTree, "Dir1", 8, 15, 142, 231);
    mImportFrame = new common::BandedGroupBox(tr("Import File"), mDrawingArea);
    place(mImportFrame, "Frame3", 5, -1, 156, 169);
    mImportFiles = new FileList(mImportFrame);
    place(mImportFiles, "File1", 10, 18, 136, 136);
}

void ConverterWindow::buildBitmapViews()
{
    const QPoint places[] = {{166, 77}, {447, 77}, {451, 203}};
    for (std::size_t i = 0; i < mBitmapViews.size(); ++i) {
        mBitmapViews[i] = new CanvasView(mSession.bitmaps()[i], mDrawingArea);
        mBitmapViews[i]->setObjectName(QStringLiteral("Pic%1").arg(i));
        mBitmapViews[i]->move(places[i]);
    }
    // Bitmap 2 only holds the picture that rectangles are copied from.
    mBitmapViews[2]->hide();
    // Bitmap 0 grows to the right under bitmap 1, which holds the smaller parts
    // and stays whole on top.
    mBitmapViews[1]->raise();
    for (int i = 0; i < 2; ++i)
        mBitmapViews[std::size_t(i)]->setExplain(
            [this, i](QPoint pixel) { return explainPixel(i, pixel); });
}

namespace {

// The free corner below bitmap 1 and right of bitmap 0 as the window starts.
constexpr int kFreeLeft = 447;
constexpr int kFreeRight = 722;
constexpr int kFreeBottom = 425;
// The indicator's row at the corner's foot, and the check box's above it.
constexpr int kIndicatorHeight = 24;
constexpr int kCheckHeight = 20;
constexpr int kCheckGap = 2;

} // namespace

// In the free corner, above the indicator. Unlike the indicator it lies on top
// of the bitmaps, so that a bitmap grown over the corner never takes it away.
void ConverterWindow::buildFreshBitmaps()
{
    mFreshBitmaps = new QCheckBox(tr(kFreshBitmaps), mDrawingArea);
    mFreshBitmaps->setObjectName(QStringLiteral("FreshBitmaps"));
    mFreshBitmaps->setAutoFillBackground(true);
    // The text fits the corner, in a smaller font where the desktop's is wide.
    const int room = kFreeRight - kFreeLeft - 4;
    int wanted = mFreshBitmaps->sizeHint().width();
    const int box = wanted - mFreshBitmaps->fontMetrics().horizontalAdvance(tr(kFreshBitmaps));
    const QFont fitted = common::fittingFont(mFreshBitmaps->font(), {tr(kFreshBitmaps)}, room - box);
    if (fitted != mFreshBitmaps->font()) {
        mFreshBitmaps->setFont(fitted);
        wanted = mFreshBitmaps->sizeHint().width();
    }
    const int width = std::min(wanted, room);
    mFreshBitmaps->setGeometry(kFreeLeft + 4, kFreeBottom - kIndicatorHeight - kCheckGap - kCheckHeight,
                               width, kCheckHeight);
    mFreshBitmaps->raise();
    connect(mFreshBitmaps, &QCheckBox::toggled, this,
            [this](bool fresh) { remember(kFreshBitmapsKey, fresh); });
}

// On the bitmaps' own menu, and anywhere in the window by its shortcut.
void ConverterWindow::buildResetAction()
{
    mResetBitmaps = new QAction(tr(kResetBitmaps), this);
    mResetBitmaps->setObjectName(QStringLiteral("ResetBitmaps"));
    mResetBitmaps->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mResetBitmaps->setShortcutContext(Qt::WindowShortcut);
    addAction(mResetBitmaps);
    for (CanvasView *view : mBitmapViews) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(mResetBitmaps);
    }
    connect(mResetBitmaps, &QAction::triggered, this, &ConverterWindow::resetBitmaps);
}

namespace {

// An entry of a menu, named for tests; its shortcut works anywhere in the
// window, as a menu bar's entries' do.
QAction *addMenuAction(QMenu *menu, const QString &text, const char *name, QKeySequence shortcut = {})
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

// Above the drawing area. Save follows the save button, which it stands for.
void ConverterWindow::buildMenus()
{
    QMenu *file = mMenuBar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    connect(addMenuAction(file, tr("&Open Skin\u2026"), "OpenSkin", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { pickSkin(common::SkinPick::Archive); });
    connect(addMenuAction(file, tr("Open Skin &Folder\u2026"), "OpenSkinFolder",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, [this] { pickSkin(common::SkinPick::Folder); });
    connect(addMenuAction(file, tr("Open &Import File\u2026"), "OpenImportFile"),
            &QAction::triggered, this, &ConverterWindow::openImportFile);
    connect(addMenuAction(file, tr("Open Import Fol&der"), "OpenImportFolder"),
            &QAction::triggered, this, &ConverterWindow::openImportFolder);
    auto *recent = new common::RecentSkinsMenu(*mRecentSkins, file);
    file->addMenu(recent);
    connect(recent, &common::RecentSkinsMenu::skinChosen, this, &ConverterWindow::openSkin);
    file->addSeparator();
    mSaveAction = addMenuAction(file, tr("&Save"), "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    mSaveAction->setEnabled(mSaveButton->isEnabled());
    mSaveButton->installEventFilter(this);
    connect(mSaveAction, &QAction::triggered, this, &ConverterWindow::saveSkin);
    file->addSeparator();
    connect(addMenuAction(file, tr("&Quit"), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QWidget::close);

    mMenuBar->addMenu(mGapFillingMenu);

    QMenu *help = mMenuBar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    connect(addMenuAction(help, tr("&Manual"), "Manual", QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &ConverterWindow::openManual);
    connect(addMenuAction(help, tr("&About Trelvane"), "About"), &QAction::triggered, this,
            [this] { common::showAbout(this, kMessageTitle, tr(kAboutConverter)); });
}

// The folder of the skin opened last, else the skins folder.
QString ConverterWindow::pickStart() const
{
    const QStringList recent = mRecentSkins->paths();
    if (!recent.isEmpty()) {
        const QString folder = QFileInfo(recent.first()).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return common::withoutTrailingSeparators(mSkinsFolder);
}

void ConverterWindow::pickSkin(common::SkinPick pick)
{
    const QString picked = mChooseSkin ? mChooseSkin(pick, pickStart()) : QString();
    if (!picked.isEmpty())
        openSkin(picked);
}

void ConverterWindow::openImportFolder()
{
    const QString problem = common::showFolder(mUser.importFolder, mOpenUrl);
    if (!problem.isEmpty())
        tell(problem);
}

void ConverterWindow::openManual()
{
    const QString problem = common::openManual(mProgramFolder, QStringLiteral("trelvane"), mOpenUrl);
    if (!problem.isEmpty())
        tell(problem);
}

// Anything may be dragged in: what cannot be opened is refused with its reason
// once dropped.
void ConverterWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ConverterWindow::dropEvent(QDropEvent *event)
{
    const common::Dropped dropped = common::whatIsDropped(event->mimeData()->urls(), true);
    if (dropped.kind == common::Dropped::Kind::Refused)
        event->ignore();
    else
        event->acceptProposedAction();
    switch (dropped.kind) {
    case common::Dropped::Kind::Skin:
        openSkin(dropped.path);
        break;
    case common::Dropped::Kind::ImportFile:
        setImportFile(dropped.path);
        break;
    case common::Dropped::Kind::Refused:
        tell(dropped.refusal);
        break;
    }
}

// What assistive tools read for each control: its visible label, or what it is.
// The line edits would otherwise be read by their frame's title ("Export").
void ConverterWindow::nameControls()
{
    mSavePathCaption->setBuddy(mSavePath);
    mSkinNameCaption->setBuddy(mSkinName);
    mSavePath->setAccessibleName(tr("Save Path"));
    mBrowseSavePath->setAccessibleName(tr("Browse for the Save Path"));
    mSkinName->setAccessibleName(tr("Skin Name"));
    mSkinTree->setAccessibleName(mSkinFrame->title());
    mImportFiles->setAccessibleName(mImportFrame->title());
    // Bitmap 2, hidden, is named for no control the user could find.
    for (std::size_t i = 0; i < 2; ++i)
        mBitmapViews[i]->setAccessibleName(tr("Bitmap %1").arg(i));
    mFreshBitmaps->setAccessibleName(tr(kFreshBitmaps));
}

// Frames, labels, the hidden bitmap and a disabled button take no focus, so the
// keyboard starts in the folder tree; the check box comes last.
void ConverterWindow::setUpKeyboard()
{
    QWidget::setTabOrder(mSkinTree, mSavePath);
    QWidget::setTabOrder(mSavePath, mBrowseSavePath);
    QWidget::setTabOrder(mBrowseSavePath, mSaveButton);
    QWidget::setTabOrder(mSaveButton, mSkinName);
    QWidget::setTabOrder(mSkinName, mImportFiles);
    QWidget::setTabOrder(mImportFiles, mFreshBitmaps);
    QWidget::setTabOrder(mFreshBitmaps, mIndicator);
    mSkinTree->setFocus();
}

void ConverterWindow::showStartingFolders()
{
    mSkinTree->setCurrentFolder(mSkinsFolder);
    // The program's own folder holds the import files, and a build tree or a
    // portable copy keeps its saves beside them; an installed program's folder
    // (/usr/lib/trelvane, Program Files) is not the user's to write to, so there
    // the user's own folder takes its place.
    mSavePath->setText(
        common::shown(isWritableFolder(mProgramFolder) ? mProgramFolder : userSaveFolder()));
    // The folders last: each setting lists the folders again.
    mImportFiles->setOpenEntry(tr(kOpenImportFile));
    mImportFiles->setPattern(QStringLiteral("*.imp"));
    mImportFiles->setFolders(mProgramFolder, {mUser.importFolder});
}

void ConverterWindow::remember(const QString &key, const QVariant &value)
{
    if (mSettings)
        mSettings->setValue(key, value);
}

// What the user chose in an earlier start, where it is still there.
void ConverterWindow::restoreChoices()
{
    if (!mSettings)
        return;
    mFreshBitmaps->setChecked(mSettings->value(kFreshBitmapsKey, false).toBool());
    if (const QVariant savePath = mSettings->value(kSavePathKey); savePath.isValid())
        mSavePath->setText(savePath.toString());
    mFilling = {mSettings->value(kStandInsKey, false).toBool(),
                common::typed(mSettings->value(kFallbackKey).toString())};
    applyGapFilling();
    // Written by the programs, though an earlier version may have written them
    // in the system's notation.
    const QString skin = common::typed(mSettings->value(kLastSkin).toString());
    if (!skin.isEmpty() && QFileInfo::exists(skin))
        mSkinTree->setCurrentFolder(skin);
    const QString importFile = common::typed(mSettings->value(kLastImportFile).toString());
    if (!importFile.isEmpty() && QFileInfo(importFile).isFile())
        setImportFile(importFile);
}

void ConverterWindow::setImportFile(const QString &path)
{
    mImportFiles->openFile(QFileInfo(common::typed(path)).absoluteFilePath());
}

void ConverterWindow::convertSkin(const QString &path)
{
    if (mImportFiles->listIndex() < 0) {
        tell(tr(kSelectImportFile));
        return;
    }
    mSaveButton->setEnabled(true);
    mSkinName->setText(skinNameOf(path));
    remember(kLastSkin, path);
    mRecentSkins->add(path);
    run(path);
}

// A run as a click makes it, the skin named by the file name it has on disk.
void ConverterWindow::run(const QString &skin)
{
    // A box the run opens waits in an event loop of its own, where a change on
    // disk may come in: that run is made once this one is over.
    const QScopedValueRollback running(mRunning, true);
    mRunSkin = skin;
    if (mFreshBitmaps->isChecked())
        startFresh();
    mSession.setImportFile(importFile());
    const QString name = common::lastComponent(common::withoutTrailingSeparators(skin));
    mDiagnostics.beginRun(mImportFiles->fileName(), name.isEmpty() ? common::shown(skin) : name);
    const ImportOutcome outcome = mSession.ImportSkin(skin);
    mDiagnostics.endRun(outcome.ran());
    sayWhyNotRun(skin, outcome);
    showBitmaps();
    mWatch.follow(importFile(), mRunSkin);
    if (std::exchange(mRunAgainAfter, false))
        QTimer::singleShot(0, this, &ConverterWindow::runAgain);
}

// The import file, its template or the skin changed on disk: the same run
// again, without a box and without touching what the user typed.
void ConverterWindow::runAgain()
{
    if (mRunSkin.isEmpty() || mImportFiles->listIndex() < 0)
        return;
    if (mRunning) {
        mRunAgainAfter = true;
        return;
    }
    const QScopedValueRollback again(mRunningAgain, true);
    run(mRunSkin);
}

void ConverterWindow::waitForFiles(const QString &why)
{
    mDiagnostics.setWaiting(why);
    showDiagnostics();
}

// The import file the user chose is remembered, followed for changes, and
// given the skin named at start.
void ConverterWindow::importFileChosen()
{
    if (mImportFiles->listIndex() >= 0)
        remember(kLastImportFile, mImportFiles->filePath());
    if (!mRunSkin.isEmpty())
        mWatch.follow(mImportFiles->listIndex() < 0 ? QString() : importFile(), mRunSkin);
    clickOpenedSkin();
}

void ConverterWindow::openImportFile()
{
    QString start = mUser.importFolder;
    if (!QFileInfo(start).isDir())
        start = mImportFiles->listIndex() >= 0 ? QFileInfo(importFile()).absolutePath()
                                               : QDir::homePath();
    const QString chosen = mChooseImportFile ? mChooseImportFile(start) : QString();
    if (!chosen.isEmpty())
        setImportFile(chosen);
}

// The dialog starts in the folder the box names, or in the nearest folder above
// it that is there (a save makes the rest).
void ConverterWindow::browseSaveFolder()
{
    QFileInfo start(QFileInfo(saveDestination()).absoluteFilePath());
    while (!start.isDir() && !start.isRoot())
        start = QFileInfo(start.absolutePath());
    const QString chosen = mChooseSaveFolder ? mChooseSaveFolder(start.absoluteFilePath()) : QString();
    if (chosen.isEmpty())
        return;
    mSavePath->setText(common::shown(common::typed(chosen)));
    remember(kSavePathKey, mSavePath->text());
}

// The folder the Save Path box names, "~" read as the user's home folder.
QString ConverterWindow::saveDestination() const
{
    return common::withHomeExpanded(common::typed(mSavePath->text()),
                                    common::typed(QDir::homePath()));
}

void ConverterWindow::startFresh()
{
    mSession.resetBitmaps(startingBitmaps(mSourceBackground));
    mOrigins.reset();
}

void ConverterWindow::resetBitmaps()
{
    startFresh();
    mDiagnostics.clearLeftovers();
    showBitmaps();
    showDiagnostics();
}

// An import file that cannot run is told in a box (in the indicator for a run
// of the window's own); a skin that cannot be read, or that is no skin, is said
// by the indicator, as the problems of a run are. A file of the skin that could
// not be read is an error among the run's problems already; a save after it
// says it too.
void ConverterWindow::sayWhyNotRun(const QString &skin, const ImportOutcome &outcome)
{
    mNotConverted = whyNotConverted(outcome, mImportFiles->fileName(), skin,
                                    mSession.lastLoads().files.size());
    if (outcome.result == ImportResult::SkinUnreadable || outcome.noSkin)
        mDiagnostics.setRunFailure(mNotConverted);
    const QString message = importFailureBox(outcome, mImportFiles->fileName());
    if (mRunningAgain && !message.isEmpty())
        mDiagnostics.addMessage(message);
    showDiagnostics();
    if (!mRunningAgain && !message.isEmpty())
        tell(message);
}

// The save stays without a box when it fails; the indicator says why instead.
// What the last run did not convert is not saved: the bitmaps hold only what
// earlier runs left.
void ConverterWindow::saveSkin()
{
    if (!mNotConverted.isEmpty()) {
        mDiagnostics.setSaved({});
        mDiagnostics.setSaveFailure(mNotConverted);
        mDiagnostics.setSaveNotes({});
        showDiagnostics();
        return;
    }
    mSession.setImportFile(importFile());
    const QString destination = saveDestination();
    // Made as the command line makes its destination, before anything is written.
    // A destination that is there but takes no files is said by the save, at the
    // file it stops at.
    if (const BatchCheck ready = checkDestination(destination);
        ready.problem == BatchCheck::Problem::DestinationUncreatable) {
        mDiagnostics.setSaved({});
        mDiagnostics.setSaveFailure(windowText(destinationFailureMessage(ready, destination)));
        mDiagnostics.setSaveNotes({});
        showDiagnostics();
        return;
    }
    SaveResult result;
    {
        // A change on disk told while the save waits for its lock is run after it.
        const QScopedValueRollback running(mRunning, true);
        mStopLockWait = false;
        result = mSession.save(destination, mSkinName->text());
        mLockWaitBox.reset();
    }
    if (std::exchange(mRunAgainAfter, false))
        QTimer::singleShot(0, this, &ConverterWindow::runAgain);
    mDiagnostics.setSaveWaiting({});
    mDiagnostics.setSaveFailure(windowText(saveFailureMessage(result)));
    mDiagnostics.setSaved(result.saved() ? QFileInfo(result.file).absoluteFilePath() : QString());
    mDiagnostics.setSaveNotes(saveNotes(result, destination));
    showDiagnostics();
}

// The save waits for the destination's lock, which another run holds: the
// indicator says so, painted now, and a box that holds the window until the
// save ends offers to stop waiting, which leaves the skin unsaved.
void ConverterWindow::showLockWait()
{
    const QString waiting = tr("Waiting for the lock of %1, held by another run")
                                .arg(common::shown(saveDestination()));
    mDiagnostics.setSaveWaiting(waiting);
    showDiagnostics();
    mIndicator->repaint();
    auto *box = new QProgressDialog(waiting, tr("Stop Waiting"), 0, 0, this);
    box->setObjectName(QStringLiteral("LockWait"));
    box->setWindowTitle(windowTitle());
    box->setWindowModality(Qt::ApplicationModal);
    box->setMinimumDuration(0);
    connect(box, &QProgressDialog::canceled, this, [this] { mStopLockWait = true; });
    box->show();
    mLockWaitBox.reset(box);
}

void ConverterWindow::setGapFilling(const GapFillingSetup &setup)
{
    if (setup.setsSubstitutes) {
        mFilling.substitutes = setup.filling.substitutes;
        mSubstitutesProblem = setup.substitutesProblem;
    }
    if (setup.setsFallback) {
        mFilling.fallback = setup.filling.fallback;
        mFallbackProblem = setup.fallbackProblem;
    }
    applyGapFilling();
}

QMenu *ConverterWindow::gapFillingMenu() const
{
    return mGapFillingMenu;
}

void ConverterWindow::buildGapFillingMenu()
{
    mGapFillingMenu = new GapFillingMenu(this);
    connect(mGapFillingMenu, &GapFillingMenu::standInsPicked, this, &ConverterWindow::pickStandIns);
    connect(mGapFillingMenu, &GapFillingMenu::fallbackPicked, this, &ConverterWindow::pickFallback);
}

// A pick is remembered and runs the last skin again at once, as a change of
// the files the run read does.
void ConverterWindow::pickStandIns(bool on)
{
    mFilling.substitutes = on;
    mSubstitutesProblem.clear();
    remember(kStandInsKey, on);
    applyGapFilling();
    runAgain();
}

void ConverterWindow::pickFallback(const QString &skin)
{
    mFilling.fallback = skin;
    mFallbackProblem.clear();
    remember(kFallbackKey, skin);
    applyGapFilling();
    runAgain();
}

// The runs take the filling picked; a fallback that cannot be opened is left
// out, and said with every run's problems, as long as it is picked.
void ConverterWindow::applyGapFilling()
{
    GapFilling used = mFilling;
    QStringList problems;
    for (const QString &problem : {mSubstitutesProblem, mFallbackProblem})
        if (!problem.isEmpty())
            problems << problem;
    if (!used.fallback.isEmpty()) {
        if (const Message problem = fallbackProblem(used.fallback); !problem.isEmpty()) {
            QString said = fallbackUnusedText(common::shown(used.fallback), problem);
            said[0] = said[0].toUpper();
            problems << said;
            used.fallback.clear();
        }
    }
    mSession.setGapFilling(used);
    mDiagnostics.setStandingProblems(problems);
    mDiagnostics.setFillingHint(fillingHint(used));
    mGapFillingMenu->showFilling(mFilling);
    showDiagnostics();
}

void ConverterWindow::openSkin(const QString &path)
{
    mRecentSkins->add(path);
    mSkinTree->setCurrentFolder(path);
    mOpenedSkin.clear();
    if (mImportFiles->listIndex() < 0 && mImportFiles->fileCount() == 1)
        mImportFiles->setListIndex(0);
    mOpenedSkin = mImportFiles->listIndex() < 0 ? path : QString();
    convertSkin(path);
}

void ConverterWindow::clickOpenedSkin()
{
    if (mOpenedSkin.isEmpty() || mImportFiles->listIndex() < 0)
        return;
    convertSkin(std::exchange(mOpenedSkin, QString()));
}

// A run of the window's own opens no box: what it says goes to the indicator.
void ConverterWindow::tell(const QString &text)
{
    if (mRunningAgain)
        mDiagnostics.addMessage(text);
    else if (mNotify)
        mNotify(text);
}

void ConverterWindow::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, kMessageTitle, text, QMessageBox::Ok, this);
    box.setWindowModality(Qt::ApplicationModal);
    // A box only as wide as "Skin saved!" leaves the title bar no room for the
    // program's name.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(220, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

// The import file in use is the one selected at the moment of the click.
QString ConverterWindow::importFile() const
{
    return mImportFiles->filePath();
}

namespace {

// Enough to show what kind of trouble there is; the indicator lists more.
constexpr int kProblemsOnBitmaps = 3;
constexpr int kProblemsOnIndicator = 30;

} // namespace

void ConverterWindow::showDiagnostics()
{
    if (mDiagnostics.isEmpty()) {
        mIndicator->hide();
        mIndicator->setText({});
        mIndicator->setToolTip({});
        setReadText(mIndicator, {}, {});
        return;
    }
    const bool failed =
        mDiagnostics.runFailed() || mDiagnostics.saveFailed() || mDiagnostics.errors() > 0;
    const QStyle::StandardPixmap icon = failed ? QStyle::SP_MessageBoxCritical
                                        : mDiagnostics.warnings() > 0
                                            ? QStyle::SP_MessageBoxWarning
                                            : QStyle::SP_MessageBoxInformation;
    mIndicator->setIcon(style()->standardIcon(icon));
    mIndicator->setText(mDiagnostics.summary());
    mIndicator->setToolTip(mDiagnostics.listText(kProblemsOnIndicator));
    // Assistive tools read the count as the name and the list as the
    // description.
    setReadText(mIndicator,
                mDiagnostics.hasProblems()
                    ? tr("Problems of the last run: %1").arg(mDiagnostics.summary())
                    : mDiagnostics.summary(),
                mIndicator->toolTip());
    const QSize size = mIndicator->sizeHint().boundedTo({kFreeRight - kFreeLeft, kIndicatorHeight});
    mIndicator->setGeometry(kFreeRight - size.width(), kFreeBottom - size.height(), size.width(),
                            size.height());
    mIndicator->show();
}

// The Save entry follows the save button; Enter on the indicator lists its
// problems, as a click and Space do.
bool ConverterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mSaveButton && event->type() == QEvent::EnabledChange)
        mSaveAction->setEnabled(mSaveButton->isEnabled());
    if (watched == mIndicator && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mIndicator->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ConverterWindow::explainPixel(int bitmap, QPoint pixel) const
{
    const QString problems =
        mDiagnostics.listText(kProblemsOnBitmaps, WindowDiagnostics::Leftovers::Left);
    const QString origin = mOrigins.describe(bitmap, pixel);
    return problems.isEmpty() ? origin : origin + QStringLiteral("\n\n") + problems;
}

void ConverterWindow::showBitmaps()
{
    for (CanvasView *view : mBitmapViews)
        view->refresh();
}

} // namespace converter
