#include "converter/window/skincnv.h"

#include "common/paths.h"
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
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace converter {

QString startingSavePath(const QString &programFolder, bool programFolderWritable,
                         const QString &home)
{
    return programFolderWritable ? programFolder : home;
}

bool isWritableFolder(const QString &folder)
{
    // Permissions as the system grants them to this user, not the mode bits alone.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() && info.isExecutable();
}

SkinCnv::SkinCnv(const QString &programFolder, const QString &skinsFolder, QWidget *parent)
    : QWidget(parent)
    , mProgramFolder(QDir::toNativeSeparators(programFolder))
    , mSkinsFolder(skinsFolder)
    , mNotify([this](const QString &text) { showMessage(text); })
    , mSession(startingBitmaps(QApplication::palette().color(QPalette::Highlight)))
    , mOrigins({mSession.bitmaps()[0].size(), mSession.bitmaps()[1].size()})
    , mDiagnostics(mOrigins)
{
    mSession.setNotify([this](const QString &text) { tell(text); });
    mSession.setObserver(&mDiagnostics);
    buildControls();
    Form_Load();
}

// Places and sizes are those of the window's design, in pixels of its drawing
// area or of the frame that holds the control.
void SkinCnv::buildControls()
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

    auto place = [](QWidget *control, const char *name, int left, int top, int width,
                    int height) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(left, top, width, height);
    };

    mPic[2] = new CanvasView(mSession.bitmaps()[2], this);
    mPic[2]->setObjectName(QStringLiteral("Pic2"));
    mPic[2]->move(451, 203);
    // Bitmap 2 only holds the picture that rectangles are copied from.
    mPic[2]->hide();

    // Made before the bitmaps, so that it lies under them: they keep their
    // places and may grow over it, and their own tooltips say the same.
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

    mFrame1 = new QGroupBox(QStringLiteral("Export"), this);
    place(mFrame1, "Frame1", 167, -1, 554, 73);
    mFrame2 = new QGroupBox(QStringLiteral("Skin directory"), this);
    place(mFrame2, "Frame2", 5, 171, 156, 253);
    mDir1 = new common::FolderTree(mFrame2);
    place(mDir1, "Dir1", 8, 15, 142, 231);
    mDestPath = new QLineEdit(mFrame1);
    place(mDestPath, "DestPath", 67, 15, 323, 22);
    mBtnSave = new QPushButton(QStringLiteral("Save as Quoril Skin"), mFrame1);
    place(mBtnSave, "BtnSave", 397, 15, 147, 49);
    mBtnSave->setAutoDefault(false);
    mBtnSave->setEnabled(false);
    mSkinName = new QLineEdit(mFrame1);
    place(mSkinName, "SkinName", 66, 40, 325, 22);
    mLabel1 = new QLabel(QStringLiteral("Save Path:"), mFrame1);
    place(mLabel1, "Label1", 11, 17, 55, 16);
    mLabel2 = new QLabel(QStringLiteral("Skin Name:"), mFrame1);
    place(mLabel2, "Label2", 8, 44, 55, 16);
    // The two captions keep one size, the largest at which both fit.
    const QFont captions = common::fittingFont(mLabel1->font(), {mLabel1->text(), mLabel2->text()},
                                               std::min(mLabel1->width(), mLabel2->width()));
    mLabel1->setFont(captions);
    mLabel2->setFont(captions);
    mFrame3 = new QGroupBox(QStringLiteral("Import File"), this);
    place(mFrame3, "Frame3", 5, -1, 156, 169);
    mFile1 = new FileList(mFrame3);
    place(mFile1, "File1", 10, 18, 136, 136);

    mPic[0] = new CanvasView(mSession.bitmaps()[0], this);
    mPic[0]->setObjectName(QStringLiteral("Pic0"));
    mPic[0]->move(166, 77);
    mPic[1] = new CanvasView(mSession.bitmaps()[1], this);
    mPic[1]->setObjectName(QStringLiteral("Pic1"));
    mPic[1]->move(447, 77);
    // Bitmap 0 grows to the right under bitmap 1, which holds the smaller parts
    // and stays whole on top.
    mPic[1]->raise();
    for (int i = 0; i < 2; ++i)
        mPic[std::size_t(i)]->setExplain(
            [this, i](QPoint pixel) { return explainPixel(i, pixel); });

    // Frames, labels, the hidden bitmap and a disabled button take no focus, so
    // the keyboard starts in the folder tree.
    QWidget::setTabOrder(mDir1, mDestPath);
    QWidget::setTabOrder(mDestPath, mBtnSave);
    QWidget::setTabOrder(mBtnSave, mSkinName);
    QWidget::setTabOrder(mSkinName, mFile1);
    mDir1->setFocus();

    connect(mDir1, &common::FolderTree::folderClicked, this, [this](const QString &path) {
        mOpenedSkin.clear(); // the user has chosen a skin of their own
        Dir1_Click(path);
    });
    connect(mFile1, &QListWidget::itemSelectionChanged, this, &SkinCnv::clickOpenedSkin);
    connect(mBtnSave, &QPushButton::clicked, this, &SkinCnv::BtnSave_Click);
}

void SkinCnv::Form_Load()
{
    mDir1->setCurrentFolder(mSkinsFolder);
    mDestPath->setText(startingSavePath(mProgramFolder, isWritableFolder(mProgramFolder),
                                        QDir::toNativeSeparators(QDir::homePath())));
    mFile1->setPath(mProgramFolder);
    mFile1->setPattern(QStringLiteral("*.imp"));
}

void SkinCnv::Dir1_Click(const QString &path)
{
    if (mFile1->listIndex() < 0) {
        tell(kSelectImportFile);
        return;
    }
    mBtnSave->setEnabled(true);
    QString skin = path;
    mSkinName->setText(skinNameOf(skin));
    mSession.setImportFile(importFile());
    const QString shownName = defaultSkinName(skin);
    mDiagnostics.beginRun(mFile1->fileName(), shownName.isEmpty() ? skin : shownName);
    const ImportResult result = mSession.ImportSkin(skin);
    mDiagnostics.endRun();
    showDiagnostics();
    if (result != ImportResult::Ran)
        tell(importFailureMessage(result, mFile1->fileName()));
    showBitmaps();
}

// The save stays without a box when it fails; the indicator says why instead.
void SkinCnv::BtnSave_Click()
{
    mSession.setImportFile(importFile());
    const SaveResult result = mSession.save(mDestPath->text(), mSkinName->text());
    mDiagnostics.setSaveFailure(saveFailureText(result));
    showDiagnostics();
}

void SkinCnv::setGapFilling(const GapFillingSetup &setup)
{
    mSession.setGapFilling(setup.filling);
    mDiagnostics.setStandingProblems(setup.problems);
    showDiagnostics();
}

void SkinCnv::openSkin(const QString &path)
{
    mDir1->setCurrentFolder(path);
    mOpenedSkin = mFile1->listIndex() < 0 ? path : QString();
    Dir1_Click(path);
}

void SkinCnv::clickOpenedSkin()
{
    if (mOpenedSkin.isEmpty() || mFile1->listIndex() < 0)
        return;
    Dir1_Click(std::exchange(mOpenedSkin, QString()));
}

void SkinCnv::tell(const QString &text) const
{
    if (mNotify)
        mNotify(text);
}

void SkinCnv::showMessage(const QString &text)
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
QString SkinCnv::importFile() const
{
    return common::join(mFile1->path(), mFile1->fileName());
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

void SkinCnv::showDiagnostics()
{
    if (mDiagnostics.isEmpty()) {
        mIndicator->hide();
        mIndicator->setToolTip({});
        return;
    }
    const QStyle::StandardPixmap icon = mDiagnostics.saveFailed() ? QStyle::SP_MessageBoxCritical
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

QString SkinCnv::explainPixel(int bitmap, QPoint pixel) const
{
    const QString problems = mDiagnostics.listText(kProblemsOnBitmaps);
    const QString origin = mOrigins.describe(bitmap, pixel);
    return problems.isEmpty() ? origin : origin + QStringLiteral("\n\n") + problems;
}

void SkinCnv::showBitmaps()
{
    for (CanvasView *view : mPic)
        view->refresh();
}

} // namespace converter
