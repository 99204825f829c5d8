#include "converter/window/converterwindow.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/widgets/bandedgroupbox.h"
#include "common/widgets/fittingfont.h"
#include "common/widgets/foldertree.h"
#include "converter/skinwriter.h"
#include "converter/userfolders.h"
#include "converter/window/canvasview.h"
#include "converter/window/filelist.h"
#include "converter/window/icon.h"
#include "converter/window/windowaccessible.h"
#include "converter/window/windowwords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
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
        return archiveUnreadableText(common::shown(skin), outcome.reason);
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
        notes << QStringLiteral("Before saving, ") + windowText(line);
    if (!result.folderUnsynced.isEmpty())
        notes << QStringLiteral("The folder %1 could not be synced, the skin saved may not last a "
                                "power cut: %2")
                     .arg(common::shown(destination), result.folderUnsynced);
    return notes;
}

// What the window remembers from one start to the next.
const QString kLastImportFile = QStringLiteral("importFile");
const QString kLastSkin = QStringLiteral("skin");
const QString kFreshBitmapsKey = QStringLiteral("freshBitmaps");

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
#ifdef Q_OS_WIN
    return common::typed(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
#else
    return QDir::homePath();
#endif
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
    if (!mUser.settingsFile.isEmpty())
        mSettings = std::make_unique<QSettings>(mUser.settingsFile, QSettings::IniFormat);
    mSession.setNotify([this](const QString &text) { tell(text); });
    mSession.setLockWait({[this] { showLockWait(); }, &mStopLockWait, [] { QCoreApplication::processEvents(); }});
    mSession.setObserver(&mDiagnostics);
    mChooseImportFile = [this](const QString &startFolder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open Import File"), startFolder,
                                            QStringLiteral("Import files (*.imp *.IMP);;All files (*)"));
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
    connect(&mWatch, &RunWatch::changed, this, &ConverterWindow::runAgain);
    connect(&mWatch, &RunWatch::waiting, this, &ConverterWindow::waitForFiles);
}

void ConverterWindow::setUpFace()
{
    setObjectName(QStringLiteral("skincnv"));
    setWindowTitle(kWindowCaption);
    setWindowIcon(trelvaneIcon());
    // A fixed border: no resizing and no maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(727, 430);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
}

// The bitmaps keep their places and may grow over the indicator, and their own
// tooltips say the same.
void ConverterWindow::buildIndicator()
{
    mIndicator = new QToolButton(this);
    mIndicator->setObjectName(QStringLiteral("Diagnostics"));
    mIndicator->setFocusPolicy(Qt::NoFocus);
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
    mExportFrame = new QGroupBox(QStringLiteral("Export"), this);
    place(mExportFrame, "Frame1", 167, -1, 554, 73);
    mSavePath = new QLineEdit(mExportFrame);
    place(mSavePath, "DestPath", 67, 15, 323, 22);
    mSaveButton = new QPushButton(QStringLiteral("Save as Quoril Skin"), mExportFrame);
    place(mSaveButton, "BtnSave", 397, 15, 147, 49);
    mSaveButton->setAutoDefault(false);
    mSaveButton->setEnabled(false);
    mSkinName = new QLineEdit(mExportFrame);
    place(mSkinName, "SkinName", 66, 40, 325, 22);
    mSavePathCaption = new QLabel(QStringLiteral("Save Path:"), mExportFrame);
    place(mSavePathCaption, "Label1", 11, 17, 55, 16);
    mSkinNameCaption = new QLabel(QStringLiteral("Skin Name:"), mExportFrame);
    place(mSkinNameCaption, "Label2", 8, 44, 55, 16);
    // The two captions keep one size, the largest at which both fit.
    const QFont captions = common::fittingFont(
        mSavePathCaption->font(), {mSavePathCaption->text(), mSkinNameCaption->text()},
        std::min(mSavePathCaption->width(), mSkinNameCaption->width()));
    mSavePathCaption->setFont(captions);
    mSkinNameCaption->setFont(captions);
}

void ConverterWindow::buildSkinAndImportFrames()
{
    // The two frames taller than the export frame paint in bands of rows, so that
    // the first frame is painted without Qt's thread pool.
    mSkinFrame = new common::BandedGroupBox(QStringLiteral("Skin directory"), this);
    place(mSkinFrame, "Frame2", 5, 171, 156, 253);
    mSkinTree = new common::FolderTree(mSkinFrame);
    place(mSkinTree, "Dir1", 8, 15, 142, 231);
    mImportFrame = new common::BandedGroupBox(QStringLiteral("Import File"), this);
    place(mImportFrame, "Frame3", 5, -1, 156, 169);
    mImportFiles = new FileList(mImportFrame);
    place(mImportFiles, "File1", 10, 18, 136, 136);
}

void ConverterWindow::buildBitmapViews()
{
    const QPoint places[] = {{166, 77}, {447, 77}, {451, 203}};
    for (std::size_t i = 0; i < mBitmapViews.size(); ++i) {
        mBitmapViews[i] = new CanvasView(mSession.bitmaps()[i], this);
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
    mFreshBitmaps = new QCheckBox(kFreshBitmaps, this);
    mFreshBitmaps->setObjectName(QStringLiteral("FreshBitmaps"));
    mFreshBitmaps->setAutoFillBackground(true);
    // The text fits the corner, in a smaller font where the desktop's is wide.
    const int room = kFreeRight - kFreeLeft - 4;
    int wanted = mFreshBitmaps->sizeHint().width();
    const int box = wanted - mFreshBitmaps->fontMetrics().horizontalAdvance(kFreshBitmaps);
    const QFont fitted = common::fittingFont(mFreshBitmaps->font(), {kFreshBitmaps}, room - box);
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
    mResetBitmaps = new QAction(kResetBitmaps, this);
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

// What assistive tools read for each control: its visible label, or what it is.
// The line edits would otherwise be read by their frame's title ("Export").
void ConverterWindow::nameControls()
{
    mSavePathCaption->setBuddy(mSavePath);
    mSkinNameCaption->setBuddy(mSkinName);
    mSavePath->setAccessibleName(QStringLiteral("Save Path"));
    mSkinName->setAccessibleName(QStringLiteral("Skin Name"));
    mSkinTree->setAccessibleName(mSkinFrame->title());
    mImportFiles->setAccessibleName(mImportFrame->title());
    // Bitmap 2, hidden, is named for no control the user could find.
    for (std::size_t i = 0; i < 2; ++i)
        mBitmapViews[i]->setAccessibleName(QStringLiteral("Bitmap %1").arg(i));
    mFreshBitmaps->setAccessibleName(kFreshBitmaps);
}

// Frames, labels, the hidden bitmap and a disabled button take no focus, so the
// keyboard starts in the folder tree; the check box comes last.
void ConverterWindow::setUpKeyboard()
{
    QWidget::setTabOrder(mSkinTree, mSavePath);
    QWidget::setTabOrder(mSavePath, mSaveButton);
    QWidget::setTabOrder(mSaveButton, mSkinName);
    QWidget::setTabOrder(mSkinName, mImportFiles);
    QWidget::setTabOrder(mImportFiles, mFreshBitmaps);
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
    mImportFiles->setOpenEntry(kOpenImportFile);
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
        tell(kSelectImportFile);
        return;
    }
    mSaveButton->setEnabled(true);
    mSkinName->setText(skinNameOf(path));
    remember(kLastSkin, path);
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
        mDiagnostics.setSaveFailure(mNotConverted);
        mDiagnostics.setSaveNotes({});
        showDiagnostics();
        return;
    }
    mSession.setImportFile(importFile());
    const QString destination = common::typed(mSavePath->text());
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
    mDiagnostics.setSaveFailure(saveFailureText(result));
    mDiagnostics.setSaveNotes(saveNotes(result, destination));
    showDiagnostics();
}

// The save waits for the destination's lock, which another run holds: the
// indicator says so, painted now, and a box that holds the window until the
// save ends offers to stop waiting, which leaves the skin unsaved.
void ConverterWindow::showLockWait()
{
    const QString waiting = QStringLiteral("Waiting for the lock of %1, held by another run")
                                .arg(common::shown(common::typed(mSavePath->text())));
    mDiagnostics.setSaveWaiting(waiting);
    showDiagnostics();
    mIndicator->repaint();
    auto *box = new QProgressDialog(waiting, QStringLiteral("Stop Waiting"), 0, 0, this);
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
    mSession.setGapFilling(setup.filling);
    mDiagnostics.setStandingProblems(setup.problems);
    showDiagnostics();
}

void ConverterWindow::openSkin(const QString &path)
{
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
        mIndicator->setToolTip({});
        mIndicator->setAccessibleName({});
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
    mIndicator->setAccessibleName(QStringLiteral("Problems of the last run: ")
                                  + mDiagnostics.summary());
    mIndicator->setToolTip(mDiagnostics.listText(kProblemsOnIndicator));
    const QSize size = mIndicator->sizeHint().boundedTo({kFreeRight - kFreeLeft, kIndicatorHeight});
    mIndicator->setGeometry(kFreeRight - size.width(), kFreeBottom - size.height(), size.width(),
                            size.height());
    mIndicator->show();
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
