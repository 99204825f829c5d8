#include "converter/window/converterwindow.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/widgets/fittingfont.h"
#include "common/widgets/foldertree.h"
#include "converter/skinwriter.h"
#include "converter/window/canvasview.h"
#include "converter/window/filelist.h"
#include "converter/window/icon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace converter {

namespace {

// What the window tells in a box when the import file it was given by that name
// cannot run; empty for any other outcome.
QString importFailureMessage(ImportResult result, const QString &name)
{
    switch (result) {
    case ImportResult::ImportFileUnreadable:
        return QStringLiteral("Cannot read the import file %1!").arg(name);
    case ImportResult::ImportFileTooLarge:
        return QStringLiteral("The import file %1 is too large!").arg(name);
    case ImportResult::SkinUnreadable:
    case ImportResult::Ran:
        break;
    }
    return {};
}

// What a save did beyond the skin, for the indicator: what it found left by an
// interrupted run in the destination and set right, and a folder it could not
// sync.
QStringList saveNotes(const SaveResult &result, const QString &destination)
{
    QStringList notes;
    for (const QString &line : recoveryLines(result.recovered, common::shown(destination)))
        notes << QStringLiteral("Before saving, ") + line;
    if (!result.folderUnsynced.isEmpty())
        notes << QStringLiteral("The folder %1 could not be synced, the skin saved may not last a "
                                "power cut: %2")
                     .arg(common::shown(destination), result.folderUnsynced);
    return notes;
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
#ifdef Q_OS_WIN
    return common::typed(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
#else
    return QDir::homePath();
#endif
}

ConverterWindow::ConverterWindow(const QString &programFolder, const QString &skinsFolder,
                                 QWidget *parent)
    : QWidget(parent)
    , mProgramFolder(programFolder)
    , mSkinsFolder(skinsFolder)
    , mNotify([this](const QString &text) { showMessage(text); })
    , mSession(startingBitmaps(QApplication::palette().color(QPalette::Highlight)))
    , mOrigins({mSession.bitmaps()[0].size(), mSession.bitmaps()[1].size()})
    , mDiagnostics(mOrigins)
{
    mSession.setNotify([this](const QString &text) { tell(text); });
    mSession.setObserver(&mDiagnostics);
    buildControls();
    showStartingFolders();
}

void ConverterWindow::buildControls()
{
    setUpFace();
    // Made before the bitmaps, so that it lies under them.
    buildIndicator();
    buildExportFrame();
    buildSkinAndImportFrames();
    buildBitmapViews();
    setUpKeyboard();

    connect(mSkinTree, &common::FolderTree::folderClicked, this, [this](const QString &path) {
        mOpenedSkin.clear(); // the user has chosen a skin of their own
        convertSkin(path);
    });
    connect(mImportFiles, &QListWidget::itemSelectionChanged, this,
            &ConverterWindow::clickOpenedSkin);
    connect(mSaveButton, &QPushButton::clicked, this, &ConverterWindow::saveSkin);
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
    mSkinFrame = new QGroupBox(QStringLiteral("Skin directory"), this);
    place(mSkinFrame, "Frame2", 5, 171, 156, 253);
    mSkinTree = new common::FolderTree(mSkinFrame);
    place(mSkinTree, "Dir1", 8, 15, 142, 231);
    mImportFrame = new QGroupBox(QStringLiteral("Import File"), this);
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

// Frames, labels, the hidden bitmap and a disabled button take no focus, so the
// keyboard starts in the folder tree.
void ConverterWindow::setUpKeyboard()
{
    QWidget::setTabOrder(mSkinTree, mSavePath);
    QWidget::setTabOrder(mSavePath, mSaveButton);
    QWidget::setTabOrder(mSaveButton, mSkinName);
    QWidget::setTabOrder(mSkinName, mImportFiles);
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
    mImportFiles->setPath(mProgramFolder);
    mImportFiles->setPattern(QStringLiteral("*.imp"));
}

void ConverterWindow::convertSkin(const QString &path)
{
    if (mImportFiles->listIndex() < 0) {
        tell(kSelectImportFile);
        return;
    }
    mSaveButton->setEnabled(true);
    mSkinName->setText(skinNameOf(path));
    mSession.setImportFile(importFile());
    const QString shownName = defaultSkinName(path);
    mDiagnostics.beginRun(mImportFiles->fileName(), shownName.isEmpty() ? common::shown(path) : shownName);
    const ImportOutcome outcome = mSession.ImportSkin(path);
    mDiagnostics.endRun();
    sayWhyNotRun(path, outcome);
    showBitmaps();
}

// An import file that cannot run is told in a box; a skin that cannot be read
// is said by the indicator, as the problems of a run are.
void ConverterWindow::sayWhyNotRun(const QString &skin, const ImportOutcome &outcome)
{
    if (outcome.result == ImportResult::SkinUnreadable)
        mDiagnostics.setRunFailure(
            QStringLiteral("cannot read the archive %1: %2").arg(common::shown(skin), outcome.reason));
    showDiagnostics();
    const QString message = importFailureMessage(outcome.result, mImportFiles->fileName());
    if (!message.isEmpty())
        tell(message);
}

// The save stays without a box when it fails; the indicator says why instead.
void ConverterWindow::saveSkin()
{
    mSession.setImportFile(importFile());
    const QString destination = common::typed(mSavePath->text());
    const SaveResult result = mSession.save(destination, mSkinName->text());
    mDiagnostics.setSaveFailure(saveFailureText(result));
    mDiagnostics.setSaveNotes(saveNotes(result, destination));
    showDiagnostics();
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
    mOpenedSkin = mImportFiles->listIndex() < 0 ? path : QString();
    convertSkin(path);
}

void ConverterWindow::clickOpenedSkin()
{
    if (mOpenedSkin.isEmpty() || mImportFiles->listIndex() < 0)
        return;
    convertSkin(std::exchange(mOpenedSkin, QString()));
}

void ConverterWindow::tell(const QString &text) const
{
    if (mNotify)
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
    return common::join(mImportFiles->path(), mImportFiles->fileName());
}

namespace {

// Enough to show what kind of trouble there is; the indicator lists more.
constexpr int kProblemsOnBitmaps = 3;
constexpr int kProblemsOnIndicator = 30;
// The free corner below bitmap 1 and right of bitmap 0 as the window starts.
constexpr int kFreeLeft = 447;
constexpr int kFreeRight = 722;
constexpr int kFreeBottom = 425;

} // namespace

void ConverterWindow::showDiagnostics()
{
    if (mDiagnostics.isEmpty()) {
        mIndicator->hide();
        mIndicator->setToolTip({});
        return;
    }
    const bool failed = mDiagnostics.runFailed() || mDiagnostics.saveFailed();
    const QStyle::StandardPixmap icon = failed ? QStyle::SP_MessageBoxCritical
                                        : mDiagnostics.warnings() > 0
                                            ? QStyle::SP_MessageBoxWarning
                                            : QStyle::SP_MessageBoxInformation;
    mIndicator->setIcon(style()->standardIcon(icon));
    mIndicator->setText(mDiagnostics.summary());
    mIndicator->setToolTip(mDiagnostics.listText(kProblemsOnIndicator));
    const QSize size = mIndicator->sizeHint().boundedTo({kFreeRight - kFreeLeft, 24});
    mIndicator->setGeometry(kFreeRight - size.width(), kFreeBottom - size.height(), size.width(),
                            size.height());
    mIndicator->show();
}

QString ConverterWindow::explainPixel(int bitmap, QPoint pixel) const
{
    const QString problems = mDiagnostics.listText(kProblemsOnBitmaps);
    const QString origin = mOrigins.describe(bitmap, pixel);
    return problems.isEmpty() ? origin : origin + QStringLiteral("\n\n") + problems;
}

void ConverterWindow::showBitmaps()
{
    for (CanvasView *view : mBitmapViews)
        view->refresh();
}

} // namespace converter
