#include "viewer/window/viewerwindow.h"

#include "viewer/desktopeditor.h"
#include "viewer/writeback.h"

#include "common/archivesource.h"
#include "common/platform/platform.h"
#include "common/paths.h"
#include "common/skinbitmaps.h"
#include "common/widgets/fittingfont.h"
#include "common/desktop/about.h"
#include "common/desktop/drawingarea.h"
#include "common/desktop/drops.h"
#include "common/desktop/language.h"
#include "common/desktop/recentskins.h"
#include "common/widgets/foldertree.h"
#include "common/widgets/programicon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace viewer {

namespace {

constexpr QSize kDrawingArea(739, 551);
constexpr QPoint kScreenPlace(17, 36);
constexpr QRect kSkinTreePlace(2, 3, 136, 306);
constexpr QRect kSkinFramePlace(4, 511, 302, 36);
constexpr QRect kSkinLabelPlace(10, 17, 277, 13);

// Where each image slot sits, by the bitmap it shows (none for the slot of no
// bitmap), and its size before anything is shown in it. At these sizes no two
// slots overlap.
struct SlotPlace
{
    const char *bitmap;
    QRect place;
};
constexpr std::array kSlotPlacesByBitmap = {
    SlotPlace{nullptr, {538, 127, 10, 9}},          SlotPlace{"main.bmp", {144, 95, 275, 116}},
    SlotPlace{"titlebar.bmp", {146, 3, 344, 87}},   SlotPlace{"cbuttons.bmp", {424, 150, 136, 36}},
    SlotPlace{"monoster.bmp", {484, 191, 58, 24}},  SlotPlace{"numbers.bmp", {425, 133, 99, 13}},
    SlotPlace{"text.bmp", {425, 96, 155, 18}},      SlotPlace{"volume.bmp", {591, 2, 68, 433}},
    SlotPlace{"playpaus.bmp", {428, 195, 42, 9}},   SlotPlace{"posbar.bmp", {160, 217, 307, 10}},
    SlotPlace{"shufrep.bmp", {495, 3, 92, 85}},     SlotPlace{"balance.bmp", {663, 2, 67, 433}},
    SlotPlace{"pledit.bmp", {22, 315, 280, 190}},   SlotPlace{"pltext.bmp", {147, 233, 155, 74}},
    SlotPlace{"eqmain.bmp", {311, 232, 275, 315}},  SlotPlace{"nums_ex.bmp", {425, 118, 99, 13}},
};
static_assert(common::holdsEachBitmapOnce(kSlotPlacesByBitmap, 1),
              "the viewer needs a slot place for each name of common::kSkinBitmapNames and one "
              "for the slot of no bitmap, and no other");

// The places in slot order: slot 0 shows no bitmap, slot i the bitmap
// common::kSkinBitmapNames[i - 1].
constexpr std::array<QRect, kSlotCount> placesBySlot()
{
    std::array<QRect, kSlotCount> places{};
    for (const SlotPlace &slot : kSlotPlacesByBitmap)
        places[std::size_t(common::skinBitmapIndex(slot.bitmap) + 1)] = slot.place;
    return places;
}
constexpr std::array<QRect, kSlotCount> kSlotPlaces = placesBySlot();

// The caption names the editor a double click opens (MS Paint on Windows), in
// fewer words when its name is long, or says that there is none.
constexpr char kEditCaption[] = QT_TRANSLATE_NOOP("viewer::ViewerWindow", "Selected Skin  (Double-click image to edit in %1)");
constexpr char kShortEditCaption[] = QT_TRANSLATE_NOOP("viewer::ViewerWindow", "Selected Skin  (Double-click opens %1)");
constexpr char kNoEditorCaption[] = QT_TRANSLATE_NOOP("viewer::ViewerWindow", "Selected Skin  (No image editor is set for BMP files)");

// The caption is the only hint that a double click edits a bitmap, so it never
// gets smaller than this.
constexpr qreal kSmallestCaptionPoints = 7;

// How long a notice stands in the label before the selected skin shows again.
constexpr int kNoticeMs = 5000;

// The path whole when it fits; else folders out of its middle give way to one
// "…", keeping its first folder and as much of its end as fits; a path whose
// ends alone do not fit is cut in its middle. The path is as the user reads it,
// in the system's notation.
QString elidedPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QChar separator = QDir::separator();
    const QStringList parts = path.split(separator);
    qsizetype first = 0;
    while (first < parts.size() && parts[first].isEmpty())
        ++first;
    // A drive is the root, not the first folder.
    if (first + 1 < parts.size() && common::isDrive(parts[first]))
        ++first;
    qsizetype last = parts.size() - 1;
    while (last > first && parts[last].isEmpty())
        --last;
    const QString head = parts.mid(0, first + 1).join(separator) + separator + QChar(0x2026);
    for (qsizetype from = first + 2; from <= last; ++from) {
        const QString candidate = head + separator + parts.mid(from).join(separator);
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}


} // namespace

// An image slot: shows a picture at its own size from the slot's top left, or
// nothing; a double click on it, empty or not, asks for its file to be edited.
// It takes the keyboard focus (Tab, or a click), and shows it with a mark drawn
// along its inner edge, black dashes on white so that it shows on any bitmap;
// the slot keeps its place and size.
class ImageSlot : public QLabel
{
public:
    ImageSlot(const QRect &place, QWidget *parent)
        : QLabel(parent)
        , mStartSize(place.size())
    {
        setGeometry(place);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setOnDoubleClick(std::function<void()> handler) { mOnDoubleClick = std::move(handler); }

    void showPicture(const picture::Picture &picture)
    {
        setPixmap(QPixmap::fromImage(picture.image()));
        resize(picture.size());
    }

    // An empty slot goes back to its starting size, so that it does not catch
    // double clicks meant for its neighbours with the size of a bitmap gone.
    void clearPicture()
    {
        clear();
        resize(mStartSize);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && mOnDoubleClick)
            mOnDoubleClick();
        else
            QLabel::mouseDoubleClickEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        const QRect edge = rect().adjusted(0, 0, -1, -1);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(edge);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(edge);
    }

private:
    QSize mStartSize;
    std::function<void()> mOnDoubleClick;
};

QString viewerSettingsFile()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orlenda"),
                             QStringLiteral("orlenda"));
    return settings.fileName();
}

ViewerWindow::ViewerWindow(std::unique_ptr<Launcher> launcher, const QString &settingsFile, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , mLauncher(std::move(launcher))
    , mLoader(*this)
    , mNoticeEnd(new QTimer(this))
    , mChooseSkin(common::skinDialogs(this))
    , mOpenUrl(common::desktopOpener())
{
    if (!settingsFile.isEmpty())
        mSettings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    mRecentSkins = new common::RecentSkins(mSettings.get(), this);
    setUpFace();
    // Slots are created first so that the folder tree and the frame stay on top of
    // pictures that grow past their starting sizes; among the slots, the later
    // one is drawn on top.
    buildSlots();
    buildSkinTree();
    buildSkinFrame();
    buildSkinLabel();
    setUpNotices();
    setUpEditing();
    setUpFocusOrder();
    buildMenus();
    // The window takes the size of the menu bar and the drawing area now.
    layout()->activate();
    openSkinsFolder();
    tellWaitingEdits();
    mSkinTree->setFocus();
}

// Copies kept by an earlier run that hold edits (not written back, or changed
// since) are counted at the start: for a while in the label, and in its
// tooltip for as long as the window stays. Those that hold nothing of the
// user's are not told, and go once they are a day old.
void ViewerWindow::tellWaitingEdits()
{
    const QString folder = keptEditsFolder();
    const qsizetype edits = tidyKeptEdits(folder).size();
    if (edits == 0)
        return;
    mWaitingEdits = common::countedWords("viewer::ViewerWindow", QT_TRANSLATE_N_NOOP("viewer::ViewerWindow",
                                                                                 "Kept edits are waiting in %1 (%n bitmaps)"),
                                         "Kept edits are waiting in %1 (%n bitmap)", int(edits))
                        .arg(common::shown(folder));
    showNotice(mWaitingEdits);
}

void ViewerWindow::setUpFace()
{
    setObjectName(QStringLiteral("ViewerWindow"));
    setWindowTitle(tr("Orlenda V1.0"));
    setWindowIcon(common::programIcon(QStringLiteral("orlenda")));
    // The designed window is the drawing area; the menu bar lies above it.
    const common::DrawingArea drawing = common::addDrawingArea(this, kDrawingArea);
    mDrawingArea = drawing.area;
    mMenuBar = drawing.menuBar;
    move(kScreenPlace);
    QPalette desktop = mDrawingArea->palette();
    desktop.setColor(QPalette::Window, kDesktopColour);
    mDrawingArea->setPalette(desktop);
    mDrawingArea->setAutoFillBackground(true);
    setAcceptDrops(true);
}

void ViewerWindow::buildSlots()
{
    for (int i = 0; i < kSlotCount; ++i) {
        auto *slot = new ImageSlot(kSlotPlaces[i], mDrawingArea);
        slot->setObjectName(QStringLiteral("Img%1").arg(i));
        slot->setOnDoubleClick([this, i] { editSlot(i); });
        // Assistive technology names each slot by its bitmap.
        slot->setAccessibleName(i == 0 ? tr("no bitmap") : mLoader.BmpFile(i));
        mSlots[i] = slot;
    }
}

void ViewerWindow::buildSkinTree()
{
    mSkinTree = new common::FolderTree(mDrawingArea);
    mSkinTree->setObjectName(QStringLiteral("Dir1"));
    mSkinTree->setAccessibleName(tr("Skin folders"));
    mSkinTree->setGeometry(kSkinTreePlace);
    connect(mSkinTree, &common::FolderTree::folderClicked, this, &ViewerWindow::clickSkin);
    // Moving through the tree with the keyboard shows each skin passed, as a
    // click does.
    connect(mSkinTree, &common::FolderTree::folderReachedByKeyboard, this, &ViewerWindow::showSkin);
}

void ViewerWindow::buildSkinFrame()
{
    mSkinFrame = new QGroupBox(mDrawingArea);
    mSkinFrame->setObjectName(QStringLiteral("Frame1"));
    mSkinFrame->setGeometry(kSkinFramePlace);
    mEditorName = editorName;
    showEditor(mEditorName());
    QPalette scrollBar = mSkinFrame->palette();
    scrollBar.setColor(QPalette::Window, kScrollBarColour);
    mSkinFrame->setPalette(scrollBar);
    mSkinFrame->setAutoFillBackground(true);
}

// The label inside the frame, naming the selected skin (none at first).
void ViewerWindow::buildSkinLabel()
{
    mSkinLabel = new QLabel(mSkinFrame);
    mSkinLabel->setObjectName(QStringLiteral("Label2"));
    mSkinLabel->setFont(font());
    mSkinLabel->setGeometry(kSkinLabelPlace);
    mSkinLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabelText = tr("NONE");
    showLabel();
}

// A notice stands in the label for a while, then the selected skin shows again.
void ViewerWindow::setUpNotices()
{
    mNoticeEnd->setSingleShot(true);
    mNoticeEnd->setInterval(kNoticeMs);
    connect(mNoticeEnd, &QTimer::timeout, this, &ViewerWindow::showLabel);
}

// A bitmap the editor saves is shown again and, from a packed skin, offered to
// be written back; the question and the news go to message boxes.
void ViewerWindow::setUpEditing()
{
    mAsk = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    mTell = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    connect(&mEdits, &EditWatch::changed, this, &ViewerWindow::slotEdited);
}

// Tab goes from the folder tree through the slots in the order of the bitmap
// table, the slot that shows no bitmap last, and back to the tree.
void ViewerWindow::setUpFocusOrder()
{
    QWidget *previous = mSkinTree;
    for (int i = 1; i <= kSlotCount; ++i) {
        QWidget *slot = mSlots[i % kSlotCount];
        setTabOrder(previous, slot);
        previous = slot;
    }
}

// The menu bar above the drawing area, each command with its shortcut. Open in
// Editor (Enter) is there while a slot has the focus, and does what a double
// click on it does; elsewhere Enter goes to the control that has the focus.
void ViewerWindow::buildMenus()
{
    QMenu *file = mMenuBar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(tr("&Open Skin\u2026"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    [this] { pickSkin(common::SkinPick::Archive); })
        ->setObjectName(QStringLiteral("OpenSkin"));
    file->addAction(tr("Open Skin &Folder\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                    this, [this] { pickSkin(common::SkinPick::Folder); })
        ->setObjectName(QStringLiteral("OpenSkinFolder"));
    auto *recent = new common::RecentSkinsMenu(*mRecentSkins, file);
    file->addMenu(recent);
    connect(recent, &common::RecentSkinsMenu::skinChosen, this, &ViewerWindow::openSkin);
    file->addSeparator();
    QAction *reload = file->addAction(tr("&Reload"), QKeySequence(Qt::Key_F5), this,
                                      &ViewerWindow::reloadSkin);
    reload->setObjectName(QStringLiteral("Reload"));
    mOpenInEditor = file->addAction(tr("Open in &Editor"), this, &ViewerWindow::editFocusedSlot);
    mOpenInEditor->setObjectName(QStringLiteral("OpenInEditor"));
    // The menu names the first: "Enter", as the key is called.
    mOpenInEditor->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    mOpenInEditor->setEnabled(false);
    mFollowingFocus =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, &QWidget::close)
        ->setObjectName(QStringLiteral("Quit"));

    QMenu *help = mMenuBar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(tr("&Manual"), QKeySequence(Qt::Key_F1), this, &ViewerWindow::openManual)
        ->setObjectName(QStringLiteral("Manual"));
    help->addAction(tr("&About Orlenda"), this, [this] {
            common::showAbout(this, QStringLiteral("Orlenda"), tr(kAboutViewer));
        })->setObjectName(QStringLiteral("About"));
}

// The menu bar takes the focus while it is worked with the keyboard, and gives
// it back after, as a dialog or another window does: the slot that had the
// focus stays the one Open in Editor opens.
void ViewerWindow::followFocus(QWidget *now)
{
    if (!now || now->window() != this || now == mMenuBar)
        return;
    const auto found = std::find(mSlots.begin(), mSlots.end(), now);
    mFocusedSlot = found == mSlots.end() ? -1 : int(found - mSlots.begin());
    mOpenInEditor->setEnabled(mFocusedSlot >= 0);
}

void ViewerWindow::editFocusedSlot()
{
    if (mFocusedSlot >= 0)
        editSlot(mFocusedSlot);
}

// The skin on show, or the one refused, is read again as it is now; before any
// skin was shown, the folder selected in the tree. One that cannot be shown any
// more is refused in the label, as at the start; the tree stays as it is.
void ViewerWindow::reloadSkin()
{
    const QString skin = mSkinOnShow.isEmpty() ? mSkinTree->selectedPath() : mSkinOnShow;
    if (skin.isEmpty())
        return;
    if (const QString why = mLoader.selectFolder(skin); !why.isEmpty())
        showRefusal(skin, why);
}

void ViewerWindow::setEditorName(EditorName editorName)
{
    mEditorName = std::move(editorName);
    showEditor(mEditorName());
}

// The caption is the only hint that a double click edits a bitmap: with a wider
// desktop font than the frame was laid out for, it keeps the desktop's font, made
// smaller until it fits; a long name takes the caption in fewer words, and one
// too long even then is cut at its end. The whole caption is the tooltip.
void ViewerWindow::showEditor(const QString &editor)
{
    if (editor == mEditor && !mSkinFrame->title().isEmpty())
        return;
    mEditor = editor;
    const int width = kSkinFramePlace.width() - 8;
    const QStringList forms =
        editor.isEmpty() ? QStringList{tr(kNoEditorCaption)}
                          : QStringList{tr(kEditCaption), tr(kShortEditCaption)};
    QString caption;
    QFont fitting;
    for (const QString &form : forms) {
        caption = editor.isEmpty() ? form : form.arg(editor);
        fitting = common::fittingFont(font(), {caption}, width, kSmallestCaptionPoints);
        if (QFontMetrics(fitting).horizontalAdvance(caption) <= width)
            break;
    }
    mSkinFrame->setToolTip(caption);
    const QFontMetrics metrics(fitting);
    if (metrics.horizontalAdvance(caption) > width && !editor.isEmpty()) {
        // At least the name's first letter stays; with less room than that, the
        // caption runs past the frame's edge as it is.
        const int room = width - metrics.horizontalAdvance(tr(kShortEditCaption).remove(QStringLiteral("%1")));
        const QString cut = metrics.elidedText(editor, Qt::ElideRight, room);
        if (cut.size() > 1)
            caption = tr(kShortEditCaption).arg(cut);
    }
    mSkinFrame->setFont(fitting);
    mSkinFrame->setTitle(caption);
}

// A window that goes without being closed keeps the copies handed out too.
ViewerWindow::~ViewerWindow()
{
    // The controls going with the window move the focus, and the window is no
    // viewer any more by then.
    disconnect(mFollowingFocus);
    removeUnpackedCopies();
}

void ViewerWindow::openSkinsFolder()
{
    mSkinTree->setCurrentFolder(common::defaultSkinsFolder(QCoreApplication::applicationDirPath()));
}

void ViewerWindow::openSkin(const QString &path)
{
    mSkinTree->setCurrentFolder(path);
    if (const QString why = mLoader.selectFolder(path); !why.isEmpty())
        refuseSkin(path, why);
    else
        mRecentSkins->add(path);
}

// Starts in the folder that holds the skin on show, else in the folder selected
// in the tree.
void ViewerWindow::pickSkin(common::SkinPick pick)
{
    const QString start = mSkinOnShow.isEmpty()
                              ? mSkinTree->selectedPath()
                              : QFileInfo(common::withoutTrailingSeparators(mSkinOnShow)).absolutePath();
    if (const QString picked = mChooseSkin(pick, start); !picked.isEmpty())
        openSkin(picked);
}

void ViewerWindow::openManual()
{
    const QString problem =
        common::openManual(QCoreApplication::applicationDirPath(), QStringLiteral("orlenda"), mOpenUrl);
    if (!problem.isEmpty())
        mTell(problem);
}

// Anything may be dragged in: what is no skin is refused with its reason once
// dropped.
void ViewerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent *event)
{
    const common::Dropped dropped = common::whatIsDropped(event->mimeData()->urls(), false);
    if (dropped.kind != common::Dropped::Kind::Skin) {
        event->ignore();
        mTell(dropped.refusal);
        return;
    }
    event->acceptProposedAction();
    openSkin(dropped.path);
}

void ViewerWindow::refuseSkin(const QString &path, const QString &why)
{
    if (mSkinTree->indexOf(path).isValid())
        mSkinTree->setCurrentFolder(path);
    showRefusal(path, why);
}

void ViewerWindow::showRefusal(const QString &path, const QString &why)
{
    mSkinOnShow = path;
    mLabelText = common::shown(common::isSkinArchive(path) || !QFileInfo(path).isDir()
                                   ? common::withoutTrailingSeparators(path)
                                   : common::ensureTrailingSeparator(path));
    mLabelReason = why;
    mNoticeEnd->stop();
    showLabel();
}

void ViewerWindow::showSkin(const QString &path)
{
    mLoader.selectFolder(path);
}

void ViewerWindow::clickSkin(const QString &path)
{
    if (mLoader.selectFolder(path).isEmpty())
        mRecentSkins->add(path);
}

void ViewerWindow::editSlot(int index)
{
    // The desktop may have been given an editor since, or another one.
    const QString editor = mEditorName();
    showEditor(editor);
    if (editor.isEmpty()) {
        mTell(noEditorAdvice());
        return;
    }
    const QString skin = mLoader.SkinPath();
    const QString name = mLoader.BmpFile(index);
    // A second copy of one bitmap would take edits the first never sees, and
    // writing both back would lose one: the copy out goes to the editor again.
    if (const QString copy = mEdits.copyOf(skin, name); !copy.isEmpty()) {
        startEditor(requestFor(copy));
        return;
    }
    const bool unpacked = common::isSkinArchive(skin) && !name.isEmpty();
    const EditRequest request = editRequest(skin, name, unpacked ? mUnpacked.path() : QString());
    if (!request.why.isEmpty()) {
        showNotice(request.why);
        return;
    }
    mEdits.follow({skin, index, name, request.file, common::isSkinArchive(skin), request.origin});
    startEditor(request);
}

void ViewerWindow::startEditor(const EditRequest &request)
{
    if (const QString failed = mLauncher->start(request); !failed.isEmpty())
        mTell(failed);
}

// The editor saved a bitmap the viewer handed it: the slot shows it, if its skin
// is still the one clicked, and a packed skin's copy may go back into the archive.
void ViewerWindow::slotEdited(const HandedOver &edit)
{
    if (edit.skin == mLoader.SkinPath())
        mLoader.reloadSlot(edit.slot, edit.file);
    if (!edit.packed)
        return;
    const QString archive = common::lastComponent(common::withoutTrailingSeparators(edit.skin));
    const WriteBackOffer offer = writeBackOffer(edit);
    if (!offer.refusal.isEmpty()) {
        mTell(tr("%1 cannot take the changed %2: %3. Your edit is kept in %4")
                  .arg(archive, edit.name, offer.refusal, common::shown(edit.file)));
        return;
    }
    QString question = tr("%1: write the changed %2 back into the archive?").arg(archive, edit.name);
    if (offer.otherNames == 1)
        question += tr("\n%1 has another name (a hard link), which keeps the skin as it was.").arg(archive);
    else if (offer.otherNames > 1)
        question += tr("\n%1 has %2 other names (hard links), which keep the skin as it was.")
                        .arg(archive)
                        .arg(offer.otherNames);
    if (mAsk(question))
        writeEditBack(edit);
    else
        mTell(tr("The changed %1 is kept in %2").arg(edit.name, common::shown(edit.file)));
}

void ViewerWindow::writeEditBack(const HandedOver &edit)
{
    const WriteBack result = viewer::writeBack(edit);
    if (result.written) {
        mEdits.setWrittenBack(edit.file, *result.origin);
        return;
    }
    if (result.changedSince) {
        mTell(tr("%1 changed since %2 was opened: your edit is kept in %3")
                  .arg(common::lastComponent(result.archive), edit.name, common::shown(edit.file)));
        return;
    }
    mTell(tr("%1 was not changed: %2. The changed %3 is kept in %4")
              .arg(common::shown(result.archive), result.error, edit.name,
                   common::shown(edit.file)));
}

// The copies handed to the editor stay where they are: the editor may still
// have one open, and save it after the window is gone. Those changed and not
// written back are named first.
void ViewerWindow::closeEvent(QCloseEvent *event)
{
    if (mEndedQuietly) {
        QWidget::closeEvent(event);
        return;
    }
    const QStringList unsaved = mEdits.unsavedCopies();
    QStringList others = mEdits.handedCopies();
    for (const QString &file : unsaved)
        others.removeAll(file);
    const QStringList stayed = removeUnpackedCopies();
    const auto listed = [](const QString &heading, const QStringList &paths) {
        QStringList shown;
        for (const QString &path : paths)
            shown << common::shown(path);
        return heading + shown.join(QLatin1Char('\n'));
    };
    QStringList words;
    if (!unsaved.isEmpty())
        words << listed(tr("Changed bitmaps not written back into their archives are kept in:\n"), unsaved);
    if (!others.isEmpty())
        words << listed(tr("Copies the editor may still have open are kept in:\n"), others);
    if (!stayed.isEmpty())
        words << listed(tr("These copies of bitmaps could not be removed:\n"), stayed);
    if (!words.isEmpty())
        mTell(words.join(QStringLiteral("\n\n")));
    QWidget::closeEvent(event);
}

void ViewerWindow::endQuietly()
{
    mEndedQuietly = true;
    removeUnpackedCopies();
}

QStringList ViewerWindow::removeUnpackedCopies()
{
    if (!mUnpacked.isMade())
        return {};
    mEdits.stopFollowingIn(mUnpacked.path());
    return mUnpacked.close(mEdits.handedCopies());
}

void ViewerWindow::showPicture(int slot, const picture::Picture &picture)
{
    mSlots[slot]->showPicture(picture);
    mSlots[slot]->setAccessibleName(mLoader.BmpFile(slot));
}

void ViewerWindow::clearSlot(int slot)
{
    mSlots[slot]->clearPicture();
    mSlots[slot]->setAccessibleName(tr("%1, missing").arg(mLoader.BmpFile(slot)));
}

void ViewerWindow::setSlotToolTip(int slot, const QString &text)
{
    mSlots[slot]->setToolTip(text);
}

void ViewerWindow::setLabel(const QString &text)
{
    mSkinOnShow = text;
    mLabelText = common::shown(text);
    mLabelReason.clear();
    mNoticeEnd->stop();
    showLabel();
}

// A selected skin on one line, as showLine shows it. A refused skin on as many
// lines as it takes: its path on the first, shortened as there, then why it is
// not shown, wrapped at word boundaries; the label grows downwards and the frame
// upwards by the lines added, so that its bottom stays where it is.
void ViewerWindow::showLabel()
{
    if (mLabelReason.isEmpty()) {
        showLine(mLabelText);
        return;
    }
    const QString why = tr("cannot be shown: %1").arg(mLabelReason);
    const int width = kSkinLabelPlace.width();
    const QString text = elidedPath(mLabelText, mSkinLabel->fontMetrics(), width) + QLatin1Char('\n') + why;
    mSkinLabel->setWordWrap(true);
    mSkinLabel->setText(text);
    mSkinLabel->setToolTip(mLabelText + QLatin1Char(' ') + why);
    const int grown = std::max(0, mSkinLabel->heightForWidth(width) - kSkinLabelPlace.height());
    mSkinFrame->setGeometry(kSkinFramePlace.adjusted(0, -grown, 0, 0));
    mSkinLabel->setGeometry(kSkinLabelPlace.adjusted(0, 0, 0, grown));
}

// The label keeps its one line: a path that does not fit loses folders from its
// middle, and the whole text is its tooltip.
void ViewerWindow::showLine(const QString &text)
{
    mSkinFrame->setGeometry(kSkinFramePlace);
    mSkinLabel->setWordWrap(false);
    mSkinLabel->setGeometry(kSkinLabelPlace);
    mSkinLabel->setText(elidedPath(text, mSkinLabel->fontMetrics(), kSkinLabelPlace.width()));
    mSkinLabel->setToolTip(mWaitingEdits.isEmpty() || text == mWaitingEdits ? text
                                                                             : text + QLatin1Char('\n') + mWaitingEdits);
}

void ViewerWindow::showNotice(const QString &text)
{
    showLine(text);
    mNoticeEnd->start();
}

namespace {

// Set by the stop request, which may come in a signal handler.
std::atomic<int> gStopRequest{0};

void requestStop(int signal)
{
    gStopRequest.store(signal);
}

// How often the window looks for a stop request.
constexpr int kStopLookMs = 100;

} // namespace

void endOnStopRequests(ViewerWindow &window)
{
    platform::onStopRequest(requestStop);
    auto *look = new QTimer(&window);
    QObject::connect(look, &QTimer::timeout, &window, [&window] {
        if (const int signal = gStopRequest.load()) {
            window.endQuietly();
            platform::endByStop(signal);
        }
    });
    look->start(kStopLookMs);
    // The system asks before it ends the session (WM_QUERYENDSESSION on
    // Windows), and may end the process without another word.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.endQuietly(); });
}

} // namespace viewer
