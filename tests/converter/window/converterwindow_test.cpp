#include "converter/window/converterwindow.h"

#include "common/desktop/manual.h"
#include "common/desktop/skinpicker.h"
#include "common/paths.h"
#include "common/skinsource.h"
#include "common/widgets/foldertree.h"
#include "converter/import/fieldreader.h"
#include "converter/window/filelist.h"
#include "converter/window/gapfillingmenu.h"
#include "converter/window/gapfillingsetup.h"
#include "support/archives.h"
#include "support/foldertreeclicks.h"
#include "support/deadrun.h"
#include "support/windowicon.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"
#include "support/privileges.h"

#include "trelvane/version.h"

#include "common/platform/platform.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QStyleOptionGroupBox>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <memory>
#include <random>

namespace {

using converter::ConverterWindow;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// What a bitmap's view shows, pixel by pixel, at its whole size.
QImage shown(QWidget *view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class ConverterWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        root = dir.path();
        program = root + "/bin";
        skins = root + "/skins";
        out = root + "/out";
        // Not made yet, as on a first start.
        user = {root + "/data/trelvane/imports", root + "/config/trelvane.ini"};

        // Bitmap 0 grows past its start size and past the window; bitmap 1 shrinks.
        writeFile(program + "/a.imp", "W0,300,400\r\nR2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n"
                                      "W1,40,30\r\nZ1,2,3,5,4,1,1\r\n");
        writeFile(program + "/a.skin", "A1\r\nA2\r\nA3\r\nold\r\nA5\r\n");
        // Paints one more rectangle and leaves everything else as it finds it.
        writeFile(program + "/b.imp", "R2,extra.bmp\r\nZ0,0,0,5,5,20,0\r\n");
        writeFile(program + "/b.skin", "B1\r\nB2\r\nB3\r\nB4\r\n");
        // No template beside it.
        writeFile(program + "/c.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
        writeFile(program + "/d.imp", "R3,main.bmp\r\n");
        // Bitmap 0 as wide as the room under bitmap 1 and more.
        writeFile(program + "/e.imp", "W0,600,100\r\n");
        writeFile(program + "/notes.txt", "not an import file");
        QDir().mkpath(program + "/folder.imp");
        writePatternBmp(skins + "/Alpha/main.bmp", 20, 20, 1);
        writePatternBmp(skins + "/Beta/extra.bmp", 8, 8, 2);
        QDir().mkpath(out);
        openWindow();
    }

    // A window as the program starts it, with its controls found by their names.
    // What the last one remembered is kept. The program's folder may be named
    // otherwise than `program` has it (in the system's notation).
    void openWindow(const QString &programFolder = {})
    {
        window.reset();
        window = std::make_unique<ConverterWindow>(programFolder.isEmpty() ? program : programFolder,
                                                   skins + "/", user);
        window->setNotify([this](const QString &text) { messages << text; });
        window->setChooseImportFile([this](const QString &start) {
            chooserStarts << start;
            return chosen;
        });
        window->show();

        skinTree = window->findChild<common::FolderTree *>("Dir1");
        importFiles = window->findChild<converter::FileList *>("File1");
        savePath = window->findChild<QLineEdit *>("DestPath");
        skinName = window->findChild<QLineEdit *>("SkinName");
        saveButton = window->findChild<QPushButton *>("BtnSave");
        area = window->findChild<QWidget *>("DrawingArea");
        freshBitmaps = window->findChild<QCheckBox *>("FreshBitmaps");
        for (int i = 0; i < 3; ++i)
            views[i] = window->findChild<QWidget *>(QStringLiteral("Pic%1").arg(i));
        ASSERT_TRUE(area && skinTree && importFiles && savePath && skinName && saveButton && freshBitmaps
                    && views[0] && views[1] && views[2]);
    }

    // A window that remembers nothing, as on the first start.
    void openFreshWindow()
    {
        window.reset(); // which writes what it remembers
        QFile::remove(user.settingsFile);
        openWindow();
    }

    QModelIndex entry(const QString &path) { return shownEntry(*skinTree, path); }

    void clickFolder(const QString &path)
    {
        ASSERT_TRUE(clickEntry(*skinTree, path)) << path.toStdString();
    }

    void selectImportFile(const QString &name)
    {
        const auto items = importFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(importFiles->viewport(), Qt::LeftButton, {},
                          importFiles->visualItemRect(items.first()).center());
        ASSERT_EQ(importFiles->selectedItems(), items);
    }

    // An import file written beside the program while the window is open.
    void addImportFile(const QString &name, const QByteArray &text)
    {
        writeFile(program + "/" + name, text);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !importFiles->findItems(name, Qt::MatchExactly).isEmpty(); }));
    }

    void convert(const QString &importFile, const QString &skin)
    {
        selectImportFile(importFile);
        clickFolder(skins + "/" + skin);
    }

    // Points at a pixel of the view as the user does, and reads the tooltip that
    // comes up there.
    QString hover(QWidget *view, QPoint pixel)
    {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(the last tooltip stays)");
        // From the window's bare corner, so that the pointer does move.
        QTest::mouseMove(area, {1, 428});
        QTest::mouseMove(view, pixel);
        if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }))
            return QStringLiteral("(no tooltip)");
        return QToolTip::text();
    }

    // The indicator of the window's problems, or nothing while it is hidden.
    QToolButton *indicator() const
    {
        auto *button = window->findChild<QToolButton *>("Diagnostics");
        return button && button->isVisible() ? button : nullptr;
    }

    // The destination typed as the user types paths on this system.
    void save(const QString &destination, const QString &name)
    {
        savePath->setText(QDir::toNativeSeparators(destination));
        skinName->setText(name);
        QTest::mouseClick(saveButton, Qt::LeftButton);
    }

    // The indicator's list after a save of that skin file that had nothing else
    // to say.
    static QString savedAs(const QString &skinFile)
    {
        return "The skin was saved as " + QDir::toNativeSeparators(skinFile);
    }

    QStringList outFiles() const
    {
        return folderFiles(out);
    }

    QTemporaryDir dir;
    QString root, program, skins, out;
    converter::UserPlaces user;
    QStringList messages;
    QString chosen;            // what the user picks when asked for an import file
    QStringList chooserStarts; // where each such question started
    std::unique_ptr<ConverterWindow> window;
    common::FolderTree *skinTree = nullptr;
    converter::FileList *importFiles = nullptr;
    QLineEdit *savePath = nullptr;
    QLineEdit *skinName = nullptr;
    QPushButton *saveButton = nullptr;
    QWidget *area = nullptr; // the drawing area, below the menu bar
    QCheckBox *freshBitmaps = nullptr;
    QWidget *views[3] = {};
};

TEST_F(ConverterWindowTest, StartsWithItsDefaults)
{
    EXPECT_EQ(window->objectName(), "skincnv");
    EXPECT_EQ(window->windowTitle(), "Quoril Pro Skin Converter  V1.0");
    EXPECT_FALSE(window->windowIcon().isNull());
    expectIconAtEverySize(window->windowIcon());
    // The drawing area keeps the designed size; the window, with the menu bar
    // above it, cannot be resized either.
    EXPECT_EQ(area->size(), QSize(727, 430));
    EXPECT_EQ(area->minimumSize(), QSize(727, 430));
    EXPECT_EQ(area->maximumSize(), QSize(727, 430));
    EXPECT_EQ(area->pos().x(), 0);
    EXPECT_EQ(window->size(), QSize(727, 430 + area->pos().y()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    // The box shows the folder as the user reads paths on this system.
    EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(program));
    EXPECT_EQ(skinName->text(), "");
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(importFiles->path(), program);
    EXPECT_EQ(importFiles->pattern(), "*.imp");
    // The user's own folder follows the program's, though it is not made yet; the
    // last entry opens any other import file.
    EXPECT_EQ(importFiles->moreFolders(), QStringList({user.importFolder}));
    QStringList listed;
    for (int row = 0; row < importFiles->count(); ++row)
        listed << importFiles->item(row)->text();
    EXPECT_EQ(listed, QStringList({"a.imp", "b.imp", "c.imp", "d.imp", "e.imp",
                                   QString::fromUtf8("Open import file\u2026")}));
    EXPECT_EQ(importFiles->fileCount(), 5);
    // Drawn as an action, in the colour of a link, not as an entry that cannot
    // be used.
    const QColor action = importFiles->item(importFiles->count() - 1)->foreground().color();
    EXPECT_EQ(action, importFiles->palette().color(QPalette::Link));
    EXPECT_NE(action, importFiles->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(action, importFiles->palette().color(QPalette::PlaceholderText));
    EXPECT_EQ(importFiles->listIndex(), -1);
    EXPECT_FALSE(freshBitmaps->isChecked());

    const QModelIndex opened = entry(skins);
    ASSERT_TRUE(opened.isValid());
    EXPECT_EQ(skinTree->selectedPath(), skins);
    EXPECT_TRUE(skinTree->isExpanded(opened));
    EXPECT_TRUE(skinTree->viewport()->rect().intersects(skinTree->visualRect(opened)));

    // The window as the user sees it: red and yellow bitmaps whole, the source
    // hidden.
    const QImage face = shown(area);
    const QRect a = views[0]->geometry(), b = views[1]->geometry();
    EXPECT_EQ(a.size(), QSize(275, 348));
    EXPECT_EQ(b.size(), QSize(275, 116));
    EXPECT_EQ(face.pixel(a.topLeft()), kRed);
    EXPECT_EQ(face.pixel(a.bottomRight()), kRed);
    EXPECT_EQ(face.pixel(b.topLeft()), kYellow);
    EXPECT_EQ(face.pixel(b.bottomRight()), kYellow);
    EXPECT_NE(face.pixel(b.bottomLeft() + QPoint(100, 4)), kYellow);
    EXPECT_FALSE(views[2]->isVisible());
    EXPECT_EQ(views[2]->size(), QSize(101, 72));
    EXPECT_EQ(shown(views[2]).pixel(50, 30),
              QApplication::palette().color(QPalette::Highlight).rgb());
}

// Installed, the program's folder belongs to root: saves start in the home folder
// there, and beside the program wherever the user may write (a build tree, a
// portable copy).
TEST_F(ConverterWindowTest, SavePathStartsWhereTheUserMayWrite)
{
    // The box shows paths as the user reads them on this system.
    const QString home = QDir::toNativeSeparators(converter::userSaveFolder());
    ASSERT_EQ(savePath->text(), QDir::toNativeSeparators(program));

    program = root + "/gone";
    openFreshWindow();
    EXPECT_EQ(savePath->text(), home);

    REQUIRE_UNPRIVILEGED_USER();
    program = root + "/bin";
    ASSERT_TRUE(closeFolderToNewFiles(program, true));
    openFreshWindow();
    EXPECT_EQ(savePath->text(), home);
    // The import files are still those of the program's folder.
    EXPECT_EQ(importFiles->path(), program);
    EXPECT_EQ(importFiles->fileCount(), 5);
    ASSERT_TRUE(closeFolderToNewFiles(program, false));
    openFreshWindow();
    EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(program));
}

TEST(UserSaveFolderTest, IsTheUsersOwnFolderForDocuments)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(converter::userSaveFolder(),
              QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    EXPECT_NE(converter::userSaveFolder(), QDir::homePath());
#else
    EXPECT_EQ(converter::userSaveFolder(), QDir::homePath());
#endif
    EXPECT_FALSE(converter::userSaveFolder().contains('\\'));
}

TEST(WritableFolderTest, IsAFolderTheUserMayCreateFilesIn)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/file", "x");
    EXPECT_TRUE(converter::isWritableFolder(dir.path()));
    EXPECT_FALSE(converter::isWritableFolder(dir.path() + "/file"));
    EXPECT_FALSE(converter::isWritableFolder(dir.path() + "/missing"));

    REQUIRE_UNPRIVILEGED_USER();
    const QString locked = dir.path() + "/locked";
    QDir().mkpath(locked);
    ASSERT_TRUE(closeFolderToNewFiles(locked, true));
    EXPECT_FALSE(converter::isWritableFolder(locked));
    ASSERT_TRUE(closeFolderToNewFiles(locked, false));
    EXPECT_TRUE(converter::isWritableFolder(locked));
#ifndef Q_OS_WIN
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(converter::isWritableFolder(locked)); // no way in to create a file
#endif
}

// Where the frame's title is drawn, in the frame's coordinates.
QRect titleOf(const QGroupBox *frame)
{
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                          frame);
}

// What the user sees of the controls: each has its caption, whole on screen,
// lies whole inside the window and inside the frame it belongs to, and none
// lies over another.
TEST_F(ConverterWindowTest, ControlsAreWholeInsideTheWindowAndApart)
{
    const struct
    {
        const char *name;
        const char *frame; // the frame it belongs to; empty for the window's own
        const char *caption;
    } controls[] = {
        {"Frame1", "", "Export"},
        {"Frame2", "", "Skin directory"},
        {"Frame3", "", "Import File"},
        {"Pic0", "", ""},
        {"Pic1", "", ""},
        {"Dir1", "Frame2", ""},
        {"DestPath", "Frame1", ""},
        {"BrowseSavePath", "Frame1", ""},
        {"BtnSave", "Frame1", "Save as Quoril Skin"},
        {"SkinName", "Frame1", ""},
        {"Label1", "Frame1", "Save Path:"},
        {"Label2", "Frame1", "Skin Name:"},
        {"File1", "Frame3", ""},
    };
    // Where a control shows, in the window's coordinates.
    const auto place = [this](const QWidget *control) {
        return QRect(control->mapTo(area, QPoint(0, 0)), control->size());
    };
    // A frame's border may run along the window's edge; its title must show whole.
    const auto shownPart = [&](const QWidget *control) {
        const auto *frame = qobject_cast<const QGroupBox *>(control);
        if (!frame)
            return place(control);
        return titleOf(frame).translated(place(control).topLeft());
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        const auto *control = window->findChild<QWidget *>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        QString caption;
        if (const auto *frame = qobject_cast<const QGroupBox *>(control))
            caption = frame->title();
        else if (const auto *label = qobject_cast<const QLabel *>(control))
            caption = label->text();
        else if (const auto *button = qobject_cast<const QPushButton *>(control))
            caption = button->text();
        EXPECT_EQ(caption, c.caption);
        if (qobject_cast<const QLabel *>(control)) {
            EXPECT_LE(control->fontMetrics().horizontalAdvance(caption), control->width());
        }
        EXPECT_TRUE(area->rect().contains(shownPart(control)));
        if (*c.frame) {
            const auto *frame = window->findChild<QWidget *>(c.frame);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(place(frame).contains(place(control)));
        }
        for (const auto &other : controls) {
            if (&other == &c || qstrcmp(other.frame, c.frame) != 0)
                continue;
            const auto *neighbour = window->findChild<QWidget *>(other.name);
            ASSERT_NE(neighbour, nullptr);
            EXPECT_FALSE(place(control).intersects(place(neighbour))) << other.name;
        }
    }
}

TEST_F(ConverterWindowTest, KeyboardStartsInTheFolderTreeAndTabsInDesignOrder)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), skinTree);

    auto tabRound = [] {
        QList<QWidget *> visited;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        return visited;
    };
    // The disabled button is passed over; the check box comes after the design's
    // controls.
    auto *browse = window->findChild<QWidget *>("BrowseSavePath");
    EXPECT_EQ(tabRound(), (QList<QWidget *>{savePath, browse, skinName, importFiles, freshBitmaps,
                                            skinTree}));

    convert("c.imp", "Alpha");
    skinTree->setFocus();
    EXPECT_EQ(tabRound(), (QList<QWidget *>{savePath, browse, saveButton, skinName, importFiles,
                                            freshBitmaps}));
}

TEST_F(ConverterWindowTest, FolderClickWithoutImportFileOnlyAsksForOne)
{
    skinName->setText("typed");
    const QImage startA = shown(views[0]);
    const QImage startB = shown(views[1]);

    clickFolder(skins + "/Alpha");
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(skinName->text(), "typed");
    EXPECT_EQ(shown(views[0]), startA);
    EXPECT_EQ(shown(views[1]), startB);

    // Once enabled, the button stays enabled, and the bitmaps keep what the last
    // run built.
    convert("a.imp", "Alpha");
    const QImage builtA = shown(views[0]);
    const QImage builtB = shown(views[1]);
    ASSERT_NE(builtA, startA);
    importFiles->setListIndex(-1);
    skinName->setText("typed");
    messages.clear();
    clickFolder(skins + "/Beta");
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(skinName->text(), "typed");
    EXPECT_EQ(shown(views[0]), builtA);
    EXPECT_EQ(shown(views[1]), builtB);
}

// As the window comes up, nothing asks for an import file but the user's own
// click: not a click that brings the window to the front before its tree has
// drawn an entry, nor the repeats of an Enter held down since the program was
// started.
TEST_F(ConverterWindowTest, TheWindowComingUpAsksNothingBeforeTheUsersClick)
{
    const QPoint at = skinTree->viewport()->rect().center();
    QTest::mouseClick(skinTree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    // The folder tree made its entries with the press, and one came under it.
    ASSERT_TRUE(skinTree->indexAt(at).isValid());

    ASSERT_TRUE(drawn(skinTree->viewport()));
    skinTree->setFocus();
    for (const bool repeated : {false, true, true, true}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
        QApplication::sendEvent(skinTree, &enter);
    }
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));

    messages.clear();
    clickFolder(skins + "/Alpha");
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
}

TEST_F(ConverterWindowTest, FolderClickRunsTheSelectedImportFile)
{
    const QPoint startA = views[0]->pos(), startB = views[1]->pos();
    convert("a.imp", "Alpha");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(skinName->text(), "Alpha");

    // The views take the bitmaps' new sizes, even past the window's edge, and
    // keep their places.
    ASSERT_EQ(views[0]->size(), QSize(300, 400));
    ASSERT_EQ(views[1]->size(), QSize(40, 30));
    EXPECT_EQ(views[0]->pos(), startA);
    EXPECT_EQ(views[1]->pos(), startB);

    const QImage a = shown(views[0]);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(a.pixel(x, y), patternPixel(x, y, 1)) << x << "," << y;
    EXPECT_EQ(a.pixel(10, 0), kRed);
    EXPECT_EQ(a.pixel(299, 399), kRed); // gained area, below the window's edge

    const QImage b = shown(views[1]);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(b.pixel(1 + x, 1 + y), patternPixel(2 + x, 3 + y, 1)) << x << "," << y;
    EXPECT_EQ(b.pixel(0, 0), kYellow);
    EXPECT_EQ(b.pixel(39, 29), kYellow);

    // The window shows them in place, and nothing of bitmap 1's old area is left.
    const QImage face = shown(area);
    EXPECT_EQ(face.pixel(startA + QPoint(3, 4)), patternPixel(3, 4, 1));
    EXPECT_EQ(face.pixel(startB + QPoint(2, 2)), patternPixel(3, 4, 1));
    EXPECT_NE(face.pixel(startB + QPoint(100, 100)), kYellow);
}

TEST_F(ConverterWindowTest, EnterOnTheSelectedFolderConvertsItToo)
{
    selectImportFile("a.imp");
    const QModelIndex alpha = entry(skins + "/Alpha");
    ASSERT_TRUE(alpha.isValid());
    skinTree->setCurrentIndex(alpha);
    QTest::keyClick(skinTree, Qt::Key_Return);
    EXPECT_EQ(skinName->text(), "Alpha");
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(shown(views[0]).pixel(9, 9), patternPixel(9, 9, 1));
}

// Every kind of archive the reader opens is listed in the skin tree beside the
// folders; a click on one names the skin without its ending and converts it as
// its folder converts.
TEST_F(ConverterWindowTest, PackedSkinIsNamedWithoutItsExtensionAndConvertsLikeItsFolder)
{
    const QByteArray main = readFile(skins + "/Alpha/main.bmp");
    writeZip(skins + "/Alpha Packed.WSZ", {{"Alpha\\MAIN.BMP", main}});
    writeZip(skins + "/Alpha Zipped.zip", {{"main.bmp", main}});
    writeTar(skins + "/Alpha Tarred.tar", {{"Alpha/main.bmp", main}}, false);
    writeTar(skins + "/Alpha Tarred.TAR.GZ", {{"main.bmp", main}}, true);
    writeTar(skins + "/Alpha Gzipped.tgz", {{"Alpha/Main.bmp", main}}, true);
    writeFile(skins + "/notes.gz", "no archive a skin comes in");
    convert("a.imp", "Alpha");
    const QImage fromFolder0 = shown(views[0]), fromFolder1 = shown(views[1]);

    // The tree as it first lists the folder, before any entry is asked for by name.
    openFreshWindow();
    const QModelIndex folder = entry(skins);
    ASSERT_TRUE(folder.isValid());
    QStringList listed;
    for (int row = 0; row < skinTree->model()->rowCount(folder); ++row)
        listed << skinTree->model()->index(row, 0, folder).data().toString();
    EXPECT_EQ(listed, QStringList({"Alpha", "Beta", "Alpha Gzipped.tgz", "Alpha Packed.WSZ",
                                   "Alpha Tarred.tar", "Alpha Tarred.TAR.GZ", "Alpha Zipped.zip"}));

    const struct
    {
        const char *archive;
        const char *name;
    } cases[] = {
        {"Alpha Packed.WSZ", "Alpha Packed"},   {"Alpha Zipped.zip", "Alpha Zipped"},
        {"Alpha Tarred.tar", "Alpha Tarred"},   {"Alpha Tarred.TAR.GZ", "Alpha Tarred"},
        {"Alpha Gzipped.tgz", "Alpha Gzipped"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        // A fresh window, so that the packed skin starts from the same bitmaps.
        openFreshWindow();
        convert("a.imp", c.archive);
        EXPECT_EQ(skinName->text(), c.name);
        EXPECT_EQ(shown(views[0]), fromFolder0);
        EXPECT_EQ(shown(views[1]), fromFolder1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

// `trelvane SKIN`: the skin is clicked once an import file is selected; until
// then the window asks for one, as any folder click without one does.
TEST_F(ConverterWindowTest, SkinNamedAtStartIsClickedOnceAnImportFileIsSelected)
{
    writeZip(skins + "/Alpha Packed.wsz", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    const struct
    {
        const char *skin;
        bool selectedBefore;
        const char *name;
    } cases[] = {
        {"Alpha", false, "Alpha"},
        {"Alpha Packed.wsz", false, "Alpha Packed"},
        {"Alpha Packed.wsz", true, "Alpha Packed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.skin) + (c.selectedBefore ? ", selected before" : ""));
        openFreshWindow();
        messages.clear();
        const QImage startA = shown(views[0]);
        if (c.selectedBefore)
            selectImportFile("a.imp");
        window->openSkin(skins + "/" + c.skin);
        EXPECT_EQ(skinTree->selectedPath(), skins + "/" + c.skin);
        if (!c.selectedBefore) {
            EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
            EXPECT_FALSE(saveButton->isEnabled());
            EXPECT_EQ(skinName->text(), "");
            EXPECT_EQ(shown(views[0]), startA);
            messages.clear();
            selectImportFile("a.imp");
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_TRUE(saveButton->isEnabled());
        EXPECT_EQ(skinName->text(), c.name);
        EXPECT_EQ(shown(views[0]).pixel(9, 9), patternPixel(9, 9, 1));

        // Clicked once: choosing another import file later runs nothing.
        skinName->setText("typed");
        selectImportFile("b.imp");
        EXPECT_EQ(skinName->text(), "typed");
    }
}

TEST_F(ConverterWindowTest, SkinNamedAtStartGivesWayToTheUsersOwnClick)
{
    window->openSkin(skins + "/Alpha");
    clickFolder(skins + "/Beta");
    EXPECT_EQ(messages, QStringList({"Please select an import file!",
                                     "Please select an import file!"}));
    selectImportFile("a.imp");
    EXPECT_EQ(skinName->text(), "");
    EXPECT_FALSE(saveButton->isEnabled());
}

TEST_F(ConverterWindowTest, SecondFolderClickBuildsOnTheFirst)
{
    convert("a.imp", "Alpha");
    const QImage firstB = shown(views[1]);

    // The import file in use is the one selected at the click.
    convert("b.imp", "Beta");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(skinName->text(), "Beta");
    ASSERT_EQ(views[0]->size(), QSize(300, 400));
    const QImage a = shown(views[0]);
    EXPECT_EQ(a.pixel(0, 0), patternPixel(0, 0, 1));
    EXPECT_EQ(a.pixel(9, 9), patternPixel(9, 9, 1));
    EXPECT_EQ(a.pixel(20, 0), patternPixel(0, 0, 2));
    EXPECT_EQ(a.pixel(24, 4), patternPixel(4, 4, 2));
    EXPECT_EQ(a.pixel(25, 0), kRed);
    EXPECT_EQ(shown(views[1]), firstB);
}

TEST_F(ConverterWindowTest, GrownBitmapZeroLiesUnderBitmapOne)
{
    convert("e.imp", "Alpha");
    ASSERT_EQ(views[0]->size(), QSize(600, 100));
    const QRect a = views[0]->geometry(), b = views[1]->geometry();
    ASSERT_TRUE(a.contains(b.topLeft() + QPoint(10, 10)));
    const QImage face = shown(area);
    EXPECT_EQ(face.pixel(b.topLeft() + QPoint(10, 10)), kYellow);
    EXPECT_EQ(face.pixel(b.topLeft() + QPoint(-10, 10)), kRed);
    EXPECT_EQ(shown(views[0]).pixel(b.topLeft() - a.topLeft() + QPoint(10, 10)), kRed);
}

TEST_F(ConverterWindowTest, SaveWritesTheSkinAndSaysSo)
{
    convert("a.imp", "Alpha");
    savePath->selectAll();
    QTest::keyClicks(savePath, out);
    skinName->selectAll();
    QTest::keyClicks(skinName, "My Skin");
    // The template is the one of the import file selected at the save.
    selectImportFile("b.imp");
    QTest::mouseClick(saveButton, Qt::LeftButton);

    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(outFiles(), QStringList({"My Skin.skin", "My Skin_a.bmp", "My Skin_b.bmp"}));
    EXPECT_EQ(readFile(out + "/My Skin.skin"), "B1\r\nB2\r\nB3\r\nMy Skin_a.bmp,My Skin_b.bmp\r\n");
    EXPECT_EQ(QImage(out + "/My Skin_a.bmp").convertToFormat(QImage::Format_RGB32),
              shown(views[0]));
    EXPECT_EQ(QImage(out + "/My Skin_b.bmp").convertToFormat(QImage::Format_RGB32),
              shown(views[1]));
    EXPECT_EQ(savePath->text(), out);
}

// An import file that cannot run is named in a box, and nothing is converted.
TEST_F(ConverterWindowTest, ImportFileThatCannotRunIsNamedToTheUser)
{
    const struct
    {
        const char *name;
        const char *importFile;
        std::function<void(const QString &)> spoil; // done once it is selected
        const char *message;
    } cases[] = {
        {"gone since listed", "a.imp",
         [](const QString &file) { ASSERT_TRUE(QFile::remove(file)); },
         "Cannot read the import file a.imp: no such file or folder"},
        {"one byte over the limit", "a.imp",
         [](const QString &file) {
             writeFile(file, QByteArray(converter::FieldReader::kMaxFileBytes + 1, ' '));
         },
         "The import file a.imp is too large (over 16 MiB)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(program + "/a.imp", "W0,300,400\r\n");
        openFreshWindow();
        messages.clear();
        const QImage startA = shown(views[0]);
        selectImportFile(c.importFile);
        c.spoil(program + "/" + c.importFile);
        clickFolder(skins + "/Alpha");
        EXPECT_EQ(messages, QStringList({c.message}));
        EXPECT_EQ(skinName->text(), "Alpha");
        EXPECT_EQ(shown(views[0]), startA);
    }
}

TEST_F(ConverterWindowTest, MessagesOfTheImportReachTheUser)
{
    convert("d.imp", "Alpha");
    EXPECT_EQ(messages, QStringList({"Invalid bitmap number (Must be 0 to 2)!"}));
}

TEST_F(ConverterWindowTest, ClickOnTheRootProposesAnEmptyName)
{
    selectImportFile("c.imp");
    skinName->setText("typed");
    window->convertSkin(QDir::rootPath());
    EXPECT_EQ(skinName->text(), "");
    EXPECT_TRUE(saveButton->isEnabled());
}

TEST(ConverterWindowMessageTest, ShowsAModalBoxTitledTrelvaneWithOneOk)
{
    QTemporaryDir dir;
    ConverterWindow window(dir.path(), dir.path(),
                           {dir.path() + "/imports", dir.path() + "/settings.ini"});
    window.show();

    struct Seen
    {
        QString title, text;
        bool modal = false;
        QMessageBox::StandardButtons buttons;
        int buttonCount = 0;
    } seen;
    int boxes = 0;
    // The box waits for its OK; a timer running inside its loop reads and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxes;
        seen = {box->windowTitle(), box->text(), box->isModal(), box->standardButtons(),
                int(box->buttons().size())};
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    window.convertSkin(dir.path());
    closer.stop();

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(seen.title, "Trelvane");
    EXPECT_EQ(seen.text, "Please select an import file!");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.buttonCount, 1);
}

// The name a click proposes is the text after the last separator, found by
// scanning from the end; a packed skin drops its archive's extension.
TEST_F(ConverterWindowTest, FolderClickProposesTheTextAfterTheLastSeparator)
{
    const struct
    {
        const char *path;
        const char *name;
    } cases[] = {
        {"/home/user/skins/Chrome", "Chrome"},
        {"/home/user/skins/Blue Steel", "Blue Steel"},
        {"/", ""},                 // the root of the drive
        {"Chrome", "Chrome"},      // no separator: the whole text
        {"/home/user/skins/", ""}, // trailing separator
        {"skins\\Chrome", "skins\\Chrome"}, // only the platform's separator counts
        {"@/Chrome.wsz", "Chrome"}, // '@' the skins folder, which holds these archives
        {"@/Old.Style.ZIP", "Old.Style"},
        {"@/Folder.wsz", "Folder.wsz"}, // a folder, not an archive
    };
    writeZip(skins + "/Chrome.wsz", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    writeZip(skins + "/Old.Style.ZIP", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    QDir().mkpath(skins + "/Folder.wsz");
    selectImportFile("c.imp");
    for (const auto &c : cases) {
        skinName->setText("typed");
        window->convertSkin(QString::fromUtf8(c.path).replace("@", skins));
        EXPECT_EQ(skinName->text(), QString::fromUtf8(c.name)) << c.path;
    }
}

// A run's problems show without a box: counted by the indicator, listed in its
// tooltip, and the first of them in the bitmaps' tooltips; a clean run clears them.
TEST_F(ConverterWindowTest, RunProblemsShowInTheIndicatorAndTheBitmapTooltips)
{
    // Line 3 fails; line 4 then copies from the stale main.bmp, past its right
    // edge; lines 5 and 6 are no commands.
    addImportFile("f.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\nR2,gone.bmp\r\n"
                           "Z0,15,0,10,10,30,0\r\nr2\r\nx\r\n");
    ASSERT_EQ(indicator(), nullptr);
    convert("f.imp", "Alpha");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "3 warnings, 2 notes");
    const QString all = "Last run, f.imp on Alpha: 3 warnings, 2 notes\n"
                        "line 3: R2,gone.bmp: gone.bmp is not in the skin\n"
                        "line 4: Z0,15,0,10,10,30,0: copies from main.bmp, loaded on line 1: the R "
                        "of bitmap 2 on line 3 failed\n"
                        "line 4: Z0,15,0,10,10,30,0: columns 20 to 24 lie right of main.bmp "
                        "(20\u00d720)\n"
                        "line 5: r2: \"r2\" is not a command: command letters are capitals (R)\n"
                        "line 6: x: \"x\" is not a command";
    EXPECT_EQ(indicator()->toolTip(), all);

    // The bitmaps name the first three after the pixel pointed at.
    const QString firstThree = all.section('\n', 0, 3) + "\nand 2 more";
    EXPECT_EQ(hover(views[0], {2, 3}), "bitmap 0, pixel 2,3\npainted by line 2: Z0,0,0,10,10,0,0\n"
                                     "from main.bmp, pixel 2,3\n\n"
                                         + firstThree);
    EXPECT_TRUE(hover(views[1], {1, 0}).endsWith("\n\n" + firstThree));

    // The indicator lies whole in the window beside every control, so that none
    // moves, and under the bitmaps, so that a grown bitmap covers it.
    const QRect place = indicator()->geometry();
    EXPECT_TRUE(area->rect().contains(place));
    for (const QWidget *control : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control != indicator() && control->isVisible()) {
            EXPECT_FALSE(control->geometry().intersects(place))
                << control->objectName().toStdString();
        }
    }
    const QObjectList order = area->children();
    EXPECT_LT(order.indexOf(indicator()), order.indexOf(views[0]));
    EXPECT_LT(order.indexOf(indicator()), order.indexOf(views[1]));

    // A clean run clears them all but one: what bitmap 0 keeps of the earlier
    // run, which the pixels' own explanations tell, so the bitmaps' tooltips
    // leave it out.
    convert("a.imp", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "1 warning");
    EXPECT_EQ(indicator()->toolTip(), "50 pixels of bitmap 0 come from an earlier run (Alpha)");
    EXPECT_EQ(hover(views[0], {2, 3}),
              "bitmap 0, pixel 2,3\npainted by line 3: Z0,0,0,10,10,0,0\nfrom main.bmp, pixel 2,3");
    EXPECT_EQ(hover(views[0], {31, 2}),
              "bitmap 0, pixel 31,2\npainted by line 4: Z0,15,0,10,10,30,0\nfrom main.bmp, pixel "
              "16,2\n(an earlier run: f.imp on Alpha)");

    // With fresh bitmaps it goes too.
    freshBitmaps->click();
    convert("a.imp", "Alpha");
    EXPECT_EQ(indicator(), nullptr);
}

// A template of fewer than four lines is a warning of every run with its import
// file: the skin file saved from it has no line naming the bitmaps. One of four
// lines is not.
TEST_F(ConverterWindowTest, ShortTemplateIsAWarningOfTheRun)
{
    addImportFile("s.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
    writeFile(program + "/s.skin", "S1\r\nS2\r\n");
    convert("s.imp", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "1 warning");
    EXPECT_EQ(indicator()->toolTip(), "Last run, s.imp on Alpha: 1 warning\nthe template "
                                          + QDir::toNativeSeparators(program + "/s.skin")
                                          + " beside it has 2 lines, so the skin files get no "
                                            "line 4 naming their bitmaps");
    save(out, "Short");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(readFile(out + "/Short.skin"), "S1\r\nS2\r\n");

    writeFile(program + "/s.skin", "S1\r\nS2\r\nS3\r\nS4\r\n");
    convert("s.imp", "Alpha");
    EXPECT_EQ(indicator(), nullptr);
}

TEST_F(ConverterWindowTest, GrownBitmapCoversTheIndicator)
{
    addImportFile("g.imp", "W0,600,400\r\nR2,gone.bmp\r\n");
    convert("g.imp", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "1 warning");
    EXPECT_EQ(shown(area).pixel(indicator()->geometry().center()), kRed);
}

// A skin archive that cannot be read converts nothing, not even with a fallback
// that holds every file the import file names: the indicator says that the
// archive cannot be read, in the unpacker's or the system's words, until the
// next run.
TEST_F(ConverterWindowTest, UnreadableArchiveConvertsNothingAndSaysWhy)
{
    const QString random = skins + "/Random.wsz";
    writeFile(random, randomBytes(4096, 7));
    const QString cut = skins + "/Cut.wsz";
    writeZip(cut, {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    writeFile(cut, readFile(cut).left(readFile(cut).size() / 2));
    const struct
    {
        QString archive;
        bool fallback;
    } cases[] = {{random, false}, {random, true}, {cut, false}, {cut, true}};
    // Said last whenever the indicator says anything.
    const QString hint = "\nMissing bitmaps: the fallback skin " + QDir::toNativeSeparators(skins + "/Alpha");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive.toStdString() + (c.fallback ? " with a fallback" : ""));
        openFreshWindow();
        messages.clear();
        QProcessEnvironment environment;
        if (c.fallback)
            environment.insert("TRELVANE_FALLBACK", skins + "/Alpha");
        window->setGapFilling(converter::gapFillingFrom(environment));
        convert("b.imp", "Beta");
        ASSERT_EQ(indicator(), nullptr);
        const QImage before0 = shown(views[0]), before1 = shown(views[1]);

        convert("a.imp", QFileInfo(c.archive).fileName());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_EQ(shown(views[0]), before0);
        EXPECT_EQ(shown(views[1]), before1);
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->text(), "Not converted");
        const QString reason = common::skinProblem(c.archive);
        ASSERT_FALSE(reason.isEmpty());
        EXPECT_EQ(indicator()->toolTip(),
                  "The skin was not converted: cannot read the archive "
                      + QDir::toNativeSeparators(c.archive) + ": " + reason + (c.fallback ? hint : ""));

        // The next run clears it; bitmap 0 still holds what b.imp painted.
        convert("c.imp", "Alpha");
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->toolTip(),
                  "25 pixels of bitmap 0 come from an earlier run (Beta)" + (c.fallback ? hint : ""));
    }
}

// A file of the skin that is there but cannot be read is an error of the run,
// listed with its line, and not a file the skin lacks; the next run that reads
// its files clears it.
TEST_F(ConverterWindowTest, AFileThatCannotBeReadIsAnErrorOfTheRun)
{
    writeFile(skins + "/Locked.wsz",
              zipBytes({{.name = "main.bmp", .data = readFile(skins + "/Alpha/main.bmp"), .flags = 0x0001}}));
    convert("a.imp", "Locked.wsz");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_TRUE(indicator()->text().startsWith("1 error, ")) << indicator()->text().toStdString();
    EXPECT_TRUE(indicator()->toolTip().contains("line 2: R2,main.bmp: main.bmp cannot be read: it is encrypted\n"))
        << indicator()->toolTip().toStdString();
    EXPECT_FALSE(indicator()->toolTip().contains("is not in the skin")) << indicator()->toolTip().toStdString();

    convert("c.imp", "Alpha");
    EXPECT_TRUE(indicator() == nullptr || !indicator()->text().contains("error"))
        << indicator()->text().toStdString();
}

// A save after a click that converted nothing (an archive that cannot be read,
// a folder that is no skin, an import file that cannot be read, a skin with a
// file that cannot be read) writes nothing under the new name: the bitmaps hold
// only what the skin before left, or wrong pixels where that file's should be.
// The indicator says why, as the command line does. A click that converts saves
// again, the bitmaps carried over as ever.
TEST_F(ConverterWindowTest, ASaveAfterAClickThatConvertedNothingIsRefused)
{
    const QString broken = skins + "/Broken.wsz";
    writeFile(broken, randomBytes(4096, 11));
    writeFile(skins + "/Locked.wsz",
              zipBytes({{.name = "main.bmp", .data = readFile(skins + "/Alpha/main.bmp"), .flags = 0x0001}}));
    writeFile(skins + "/Notes/readme.txt", "no bitmaps here");
    writeFile(program + "/gone.imp", "R2,main.bmp\r\n");
    writeFile(program + "/gone.skin", "G1\r\nG2\r\nG3\r\nG4\r\n");
    const struct
    {
        const char *name;
        const char *importFile;
        const char *skin;
        QString why;
    } cases[] = {
        {"an archive that cannot be read", "a.imp", "Broken.wsz",
         "cannot read the archive " + QDir::toNativeSeparators(broken) + ": "
             + common::skinProblem(broken)},
        {"a folder that is no skin", "a.imp", "Notes",
         "the one file a.imp names is not in " + QDir::toNativeSeparators(skins + "/Notes")},
        {"an import file gone since it was listed", "gone.imp", "Alpha",
         "cannot read the import file gone.imp: " + common::noSuchPath()},
        {"a skin with a file that cannot be read", "a.imp", "Locked.wsz",
         "main.bmp cannot be read: it is encrypted"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openFreshWindow();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        convert("a.imp", "Alpha");
        messages.clear();
        selectImportFile(c.importFile);
        if (QString(c.importFile) == "gone.imp")
            QFile::remove(program + "/gone.imp");
        clickFolder(skins + "/" + c.skin);
        messages.clear(); // the box that says the import file cannot be read
        EXPECT_EQ(skinName->text(), QFileInfo(c.skin).completeBaseName());
        ASSERT_TRUE(saveButton->isEnabled());

        save(out, skinName->text());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_EQ(outFiles(), QStringList());
        ASSERT_NE(indicator(), nullptr);
        EXPECT_TRUE(indicator()->text().contains("Not saved")) << indicator()->text().toStdString();
        EXPECT_TRUE(indicator()->toolTip().contains("The skin was not saved: " + c.why))
            << indicator()->toolTip().toStdString();

        // Alpha converts again on what the run before left, and saves.
        convert("b.imp", "Alpha");
        save(out, "Alpha");
        EXPECT_EQ(messages, QStringList({"Skin saved!"}));
        EXPECT_EQ(outFiles(), QStringList({"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp"}));
    }
}

// Pointing at a pixel says where it came from, following the bitmaps from run to
// run as they keep their content.
TEST_F(ConverterWindowTest, PointingExplainsThePixel)
{
    addImportFile("r.imp", "R0,main.bmp\r\nZ0,0,0,2,2,5,5\r\n");
    addImportFile("s.imp", "W0,5,5\r\nW0,300,400\r\n");
    const QString bg = "background: nothing has painted it yet";
    const struct
    {
        const char *importFile, *skin;
        int bitmap;
        QPoint pixel;
        QString text;
    } cases[] = {
        {"a.imp", "Alpha", 0, {3, 4},
         "bitmap 0, pixel 3,4\npainted by line 3: Z0,0,0,10,10,0,0\nfrom main.bmp, pixel 3,4"},
        // Z1,2,3,5,4,1,1: the pixel at 2,2 comes from 3,4.
        {"a.imp", "Alpha", 1, {2, 2},
         "bitmap 1, pixel 2,2\npainted by line 5: Z1,2,3,5,4,1,1\nfrom main.bmp, pixel 3,4"},
        {"a.imp", "Alpha", 0, {10, 0}, "bitmap 0, pixel 10,0\n" + bg},
        {"a.imp", "Alpha", 1, {0, 1}, "bitmap 1, pixel 0,1\n" + bg},
        {"a.imp", "Alpha", 0, {290, 100},
         "bitmap 0, pixel 290,100\nbackground: the bitmap grew by line 1: W0,300,400"},
        // A second run paints beside the first; what it leaves alone stays the first's.
        {"b.imp", "Beta", 0, {22, 2},
         "bitmap 0, pixel 22,2\npainted by line 2: Z0,0,0,5,5,20,0\nfrom extra.bmp, pixel 2,2"},
        {"b.imp", "Beta", 0, {3, 4},
         "bitmap 0, pixel 3,4\npainted by line 3: Z0,0,0,10,10,0,0\nfrom main.bmp, pixel 3,4\n"
         "(an earlier run: a.imp on Alpha)"},
        // A later resize makes the lost part background again.
        {"s.imp", "Beta", 0, {7, 7},
         "bitmap 0, pixel 7,7\nbackground: the bitmap grew by line 2: W0,300,400"},
        {"s.imp", "Beta", 0, {3, 4},
         "bitmap 0, pixel 3,4\npainted by line 3: Z0,0,0,10,10,0,0\nfrom main.bmp, pixel 3,4\n"
         "(an earlier run: a.imp on Alpha)"},
        // An R gives the bitmap the picture whole, and what is painted on it after.
        {"r.imp", "Alpha", 0, {10, 10},
         "bitmap 0, pixel 10,10\nmain.bmp, pixel 10,10\nassigned by line 1: R0,main.bmp"},
        // Z copies from bitmap 2, which still holds b.imp's picture.
        {"r.imp", "Alpha", 0, {6, 6},
         "bitmap 0, pixel 6,6\npainted by line 2: Z0,0,0,2,2,5,5\nfrom extra.bmp, pixel 1,1"},
    };
    // What the bitmaps keep of the runs before each one: a's 10x10 and 5x4 paints,
    // of which s.imp's W0,5,5 leaves 5x5, and R0 none.
    const QHash<QString, QString> leftovers = {
        {"a.imp on Alpha", ""},
        {"b.imp on Beta", "100 pixels of bitmap 0 come from an earlier run (Alpha)\n"
                          "20 pixels of bitmap 1 come from an earlier run (Alpha)"},
        {"s.imp on Beta", "25 pixels of bitmap 0 come from an earlier run (Alpha)\n"
                          "20 pixels of bitmap 1 come from an earlier run (Alpha)"},
        {"r.imp on Alpha", "20 pixels of bitmap 1 come from an earlier run (Alpha)"},
    };
    QString last;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.importFile, c.skin).toStdString());
        const QString run = QStringLiteral("%1 on %2").arg(c.importFile, c.skin);
        if (run != last)
            convert(c.importFile, c.skin);
        last = run;
        ASSERT_TRUE(leftovers.contains(run));
        EXPECT_EQ(indicator() ? indicator()->toolTip() : QString(), leftovers[run]);
        EXPECT_EQ(hover(views[c.bitmap], c.pixel), c.text);
    }
    // Stand on the pixel's colour too: the picture R assigned is what shows.
    EXPECT_EQ(shown(views[0]).pixel(10, 10), patternPixel(10, 10, 1));
    EXPECT_EQ(shown(views[0]).pixel(6, 6), patternPixel(1, 1, 2));
}

// The tooltip follows the pointer from pixel to pixel while it is open.
TEST_F(ConverterWindowTest, PixelTooltipFollowsThePointer)
{
    convert("a.imp", "Alpha");
    ASSERT_TRUE(hover(views[0], {3, 4}).startsWith("bitmap 0, pixel 3,4\n"));
    QTest::mouseMove(views[0], {12, 4});
    EXPECT_TRUE(QTest::qWaitFor([] {
        return QToolTip::isVisible() && QToolTip::text().startsWith("bitmap 0, pixel 12,4\n");
    })) << QToolTip::text().toStdString();
}

// A save that fails shows no box: the indicator says that the skin was not
// saved, which file stopped it and why, and so do the bitmaps' tooltips, while
// the window keeps what the user typed; a save that completes clears it. What
// each save leaves on disk is the skin writer's to show.
TEST_F(ConverterWindowTest, FailedSaveIsShownUntilASaveCompletes)
{
    convert("a.imp", "Alpha");
    writeFile(out + "/file", "x");
    QDir(out).mkpath("taken/Alpha_a.bmp");
    const QString locked = out + "/locked";
    QDir(out).mkpath("locked");
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    const struct
    {
        const char *name;
        const char *importFile; // selected at the save
        QString destination;
        QString skinName;
        QString says;      // after "The skin was not saved: "
        bool reasonFollows; // the system's reason follows what `says`
        bool asUser = false; // root may write into any folder
        bool writesNothing = false;
    } cases[] = {
        {"no template beside the import file", "c.imp", out, "Alpha",
         "template missing or unreadable: " + program + "/c.skin: ", true},
        {"destination is a file", "a.imp", out + "/file", "Alpha",
         "cannot write the skin file " + out + "/file/Alpha.skin: ", true},
        {"a folder in the bitmap's place", "a.imp", out + "/taken", "Alpha",
         "cannot write the bitmap " + out + "/taken/Alpha_a.bmp: ", true},
        {"a name Windows-1252 cannot write", "a.imp", out, QString::fromUtf8("日本"),
         QString::fromUtf8("the skin name 日本 has letters that Windows-1252 cannot write"),
         false},
        {"a read-only folder", "a.imp", locked, "Alpha",
         "cannot write the skin file " + locked + "/Alpha.skin: Permission d", true, true},
        // The one rule for skin names, as the command line has it.
        {"a name with a comma", "a.imp", out, "My,Skin",
         "the skin name \"My,Skin\" has a comma, which would split the skin file's line naming "
         "its bitmaps",
         false, false, true},
        {"a name with a line end, shown escaped", "a.imp", out, "evil\nname",
         "the skin name \"evil\\nname\" has a line end, which would break the skin file's lines",
         false, false, true},
        {"a device name of Windows", "a.imp", out, "nul.txt",
         "the skin name \"nul.txt\" cannot be used: Windows takes \"nul.txt\" for the device NUL",
         false, false, true},
        {"a character Windows refuses", "a.imp", out, "a?b",
         "the skin name \"a?b\" cannot be used: \"a?b\" holds '?', which Windows does not allow "
         "in a name",
         false, false, true},
#ifdef Q_OS_WIN
        // A destination Windows would change is refused before anything is written.
        {"a folder name with a trailing space", "a.imp", out + "/new ", "Alpha",
         "the destination " + out + "/new  cannot be used: \"new \" ends with a space, which "
         "Windows drops from a name", false},
#endif
    };
    QStringList notRun;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asUser && (runsAsRoot() || !accessListsEnforced())) {
            notRun << c.name;
            continue;
        }
        selectImportFile(c.importFile);
        const QStringList before = QDir(c.destination).entryList(QDir::AllEntries | QDir::Hidden);
        save(c.destination, c.skinName);
        if (c.writesNothing) {
            EXPECT_EQ(QDir(c.destination).entryList(QDir::AllEntries | QDir::Hidden), before);
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(c.destination));
        EXPECT_EQ(skinName->text(), c.skinName);
        EXPECT_TRUE(saveButton->isEnabled());
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->text(), "Not saved");
        const QString said = indicator()->toolTip();
        const QString says = "The skin was not saved: " + QDir::toNativeSeparators(c.says);
        if (c.reasonFollows) {
            EXPECT_TRUE(said.startsWith(says)) << said.toStdString();
            EXPECT_GT(said.size(), says.size()) << "the system's reason is missing";
        } else {
            EXPECT_EQ(said, says);
        }
        EXPECT_EQ(hover(views[0], {3, 4}), "bitmap 0, pixel 3,4\npainted by line 3: "
                                          "Z0,0,0,10,10,0,0\nfrom main.bmp, pixel 3,4\n\n"
                                              + said);

        // é is 0xE9 in Windows-1252.
        selectImportFile("a.imp");
        save(out, QString::fromUtf8("Café"));
        EXPECT_EQ(messages, QStringList({"Skin saved!"}));
        messages.clear();
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->text(), "Saved");
        EXPECT_EQ(indicator()->toolTip(), savedAs(out + QString::fromUtf8("/Café.skin")));
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!notRun.isEmpty())
        GTEST_SKIP() << (runsAsRoot() ? kNeedsAnUnprivilegedUser : kNeedsEnforcedAccessLists)
                     << "; not run: " << notRun.join(", ").toStdString();
}

// A save first sets right what an interrupted run left in its destination: the
// skin saved is said as ever, and the indicator tells what was set right, until
// a save finds nothing to set right.
TEST_F(ConverterWindowTest, ASaveSetsRightWhatAnInterruptedRunLeftAndSaysSo)
{
    convert("a.imp", "Alpha");
    DeadPlacement dead;
    dead.steps = 2;
    leaveDeadPlacement(out, dead);
    save(out, "Alpha");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "Saved, 1 note");
    EXPECT_EQ(indicator()->toolTip(),
              savedAs(out + "/Alpha.skin") + "\nBefore saving, completed 1 skin left by an interrupted run in "
                  + QDir::toNativeSeparators(out));
    for (const QString &name : setNames("Chrome"))
        EXPECT_EQ(readFile(out + "/" + name), newBytes(name)) << name.toStdString();
    EXPECT_EQ(outFiles(), QStringList({"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp", "Chrome.skin",
                                       "Chrome_a.bmp", "Chrome_b.bmp"}));

    messages.clear();
    save(out, "Alpha");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "Saved");
    EXPECT_EQ(indicator()->toolTip(), savedAs(out + "/Alpha.skin"));
}

namespace {

// Calls its function at each paint of the widget it watches, before the widget
// paints.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void()> onPaint)
        : mOnPaint(std::move(onPaint))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            mOnPaint();
        return false;
    }

private:
    std::function<void()> mOnPaint;
};

// A folder's lock held by another thread, as another run holds it, until it is
// given up, or for a minute at most.
class HeldLock
{
public:
    explicit HeldLock(const QString &lockFile)
    {
        QString reason;
        mLocked = mHolder.lock(lockFile, reason);
        EXPECT_TRUE(mLocked) << reason.toStdString();
        if (!mLocked)
            return;
        mOther = std::thread([this] {
            mGiveUp.tryAcquire(1, 60000);
            mHolder.removeAndUnlock();
        });
    }
    ~HeldLock() { giveUp(); }
    bool locked() const { return mLocked; }

    // Gives the lock up and waits until it is; again does nothing.
    void giveUp()
    {
        if (!mOther.joinable())
            return;
        mGiveUp.release();
        mOther.join();
    }

private:
    platform::LockFile mHolder;
    bool mLocked = false;
    QSemaphore mGiveUp;
    std::thread mOther;
};

} // namespace

// A save whose destination's lock another run holds waits for it, and the
// indicator says so while it waits, painted at once; once the lock is given up
// the save completes, and the indicator says nothing of the wait.
TEST_F(ConverterWindowTest, ASaveThatWaitsForTheLockSaysSoInTheIndicator)
{
    // Painted only once shown on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    convert("a.imp", "Alpha");
    HeldLock held(out + "/.trelvane.lock");
    ASSERT_TRUE(held.locked());
    auto *button = window->findChild<QToolButton *>("Diagnostics");
    ASSERT_NE(button, nullptr);
    QString text, toolTip;
    PaintWatch watch([&] {
        if (!button->toolTip().contains("Waiting for the lock"))
            return;
        text = button->text();
        toolTip = button->toolTip();
        held.giveUp();
    });
    button->installEventFilter(&watch);
    save(out, "Alpha");
    button->removeEventFilter(&watch);
    held.giveUp();

    EXPECT_EQ(text, "Waiting");
    EXPECT_EQ(toolTip.split('\n').front(),
              "Waiting for the lock of " + QDir::toNativeSeparators(out) + ", held by another run");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(outFiles(), QStringList({"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp"}));
    if (indicator()) {
        EXPECT_FALSE(indicator()->text().contains("Waiting")) << indicator()->text().toStdString();
        EXPECT_FALSE(indicator()->toolTip().contains("Waiting for the lock"));
    }
}

// A save that waits for the lock shows a box that stops the wait: the skin is
// not saved, the indicator says why, and nothing of the save stays in the
// folder.
TEST_F(ConverterWindowTest, ASaveWaitingForTheLockCanBeStopped)
{
    convert("a.imp", "Alpha");
    HeldLock held(out + "/.trelvane.lock");
    ASSERT_TRUE(held.locked());
    QString boxText;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = window->findChild<QProgressDialog *>("LockWait");
        if (!box || !box->isVisible() || !boxText.isEmpty())
            return;
        boxText = box->labelText();
        auto *stop = box->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), "Stop Waiting");
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    look.start(10);
    save(out, "Alpha");
    look.stop();
    held.giveUp();

    EXPECT_EQ(boxText, "Waiting for the lock of " + QDir::toNativeSeparators(out) + ", held by another run");
    EXPECT_EQ(window->findChild<QProgressDialog *>("LockWait"), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(folderFiles(out), QStringList());
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "Not saved");
    EXPECT_TRUE(indicator()->toolTip().contains("stopped while waiting for its lock file .trelvane.lock"))
        << indicator()->toolTip().toStdString();
    // The next save, with the lock free, saves.
    save(out, "Alpha");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(outFiles(), QStringList({"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp"}));
}

// The window's save removes what writers that died left in the folder: a
// write-back's archive that never got its rename, a killed run's claim; and
// keeps what a live writer is writing there.
TEST_F(ConverterWindowTest, ASaveRemovesWhatDeadWritersLeftThere)
{
    convert("a.imp", "Alpha");
    writeFile(out + "/Chrome.wsz", "the archive");
    const WritersBeside writers(out + "/Chrome.wsz");
    const QString deadClaim = ".trelvane-1-0123456789abcdef.claim";
    writeFile(out + "/" + deadClaim, writers.dead().toUtf8() + "\n");
    ASSERT_FALSE(HasFailure());
    save(out, "Alpha");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(readFile(writers.live()), WritersBeside::beingWritten());
    QStringList expected = writers.kept() + QStringList{"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp", "Chrome.wsz"};
    expected.sort();
    EXPECT_EQ(folderFiles(out), expected);
}

// A folder click that runs the import file clears a failed save too; one that
// only asks for an import file changes nothing, as it changes nothing else.
TEST_F(ConverterWindowTest, FailedSaveIsClearedByTheNextRun)
{
    convert("a.imp", "Alpha");
    writeFile(out + "/file", "x");
    save(out + "/file", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    importFiles->setListIndex(-1);
    clickFolder(skins + "/Alpha");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "Not saved");
    convert("a.imp", "Alpha");
    EXPECT_EQ(indicator(), nullptr);
}

// The window fills a skin's gaps as its environment asks, and says each use; a
// fallback that cannot be opened is said from the start, and with every run.
TEST_F(ConverterWindowTest, GapsAreFilledAsTheEnvironmentAsks)
{
    writePatternBmp(skins + "/Numbers/nums_ex.bmp", 6, 6, 3);
    addImportFile("n.imp", "R2,numbers.bmp\r\nZ0,0,0,6,6,0,0\r\n");
    const QString missing = root + "/no such skin";
    // Beta holds no bitmap of a skin, and none of what c.imp names: whatever
    // fills its gaps, it is no skin, and is said to be.
    const QString noSkin = "The skin was not converted: the one file c.imp names is not in "
                           + QDir::toNativeSeparators(skins + "/Beta") + "\n";
    const struct
    {
        const char *name;
        const char *importFile;
        const char *skin;
        std::vector<std::pair<const char *, QString>> environment;
        QString atStart; // the indicator's tooltip before any run; empty: hidden
        QString afterRun;
        QRgb pixel;      // bitmap 0's at 1,1
    } cases[] = {
        {"fallback folder", "c.imp", "Beta", {{"TRELVANE_FALLBACK", skins + "/Alpha"}}, "",
         noSkin + "Last run, c.imp on Beta: 1 note\nline 1: R2,main.bmp: main.bmp taken from the fallback "
         "skin (the skin lacks it)\nMissing bitmaps: the fallback skin " + QDir::toNativeSeparators(skins + "/Alpha"),
         patternPixel(1, 1, 1)},
        {"stand-in of the same skin", "n.imp", "Numbers", {{"TRELVANE_SUBSTITUTE", "1"}}, "",
         "Last run, n.imp on Numbers: 1 note\nline 1: R2,numbers.bmp: numbers.bmp taken from the "
         "skin's nums_ex.bmp (the skin lacks it)\nMissing bitmaps: the skin's own stand-ins",
         patternPixel(1, 1, 3)},
        {"fallback that cannot be opened", "c.imp", "Beta", {{"TRELVANE_FALLBACK", missing}},
         "TRELVANE_FALLBACK: cannot use the fallback skin " + missing
             + ": no such file or folder; no file is taken from it",
         noSkin + "TRELVANE_FALLBACK: cannot use the fallback skin " + missing
             + ": no such file or folder; no file is taken from it\n"
               "Last run, c.imp on Beta: 2 warnings\n"
               "line 1: R2,main.bmp: main.bmp is not in the skin\n"
               "line 2: Z0,0,0,10,10,0,0: nothing painted: no picture has been loaded into "
               "bitmap 2",
         kRed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openFreshWindow();
        messages.clear();
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.environment)
            environment.insert(name, value);
        window->setGapFilling(converter::gapFillingFrom(environment));
        EXPECT_EQ(indicator() ? indicator()->toolTip() : QString(), c.atStart);
        convert(c.importFile, c.skin);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->toolTip(), c.afterRun);
        EXPECT_EQ(shown(views[0]).pixel(1, 1), c.pixel);
    }
}

// Far longer than the window takes to follow a change, for a machine under load.
constexpr int kPatienceMs = 10000;

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, kPatienceMs);
}

QStringList entriesOf(const converter::FileList &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// The tooltip of an entry, as the user sees it on resting the mouse there.
QString toolTipOf(converter::FileList &list, int row)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return "(a tooltip stays)";
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

const QString kOpenEntry = QString::fromUtf8("Open import file\u2026");

// The user's own import folder is listed after the program's, as files come,
// go and are renamed there, even when it is made after the window started;
// each file's template lies beside it.
TEST_F(ConverterWindowTest, ImportFilesOfTheUsersFolderAreListedAsTheyCome)
{
    const QString mine = user.importFolder + "/mine.imp";
    writeFile(mine, "R2,main.bmp\r\nZ1,0,0,3,3,0,0\r\n");
    const QStringList programs = {"a.imp", "b.imp", "c.imp", "d.imp", "e.imp"};
    ASSERT_TRUE(waitFor([&] { return entriesOf(*importFiles) == programs + QStringList{"mine.imp", kOpenEntry}; }))
        << entriesOf(*importFiles).join(",").toStdString();

    // A name the program's folder has too says where it lies.
    writeFile(user.importFolder + "/a.imp", "W0,5,5\r\n");
    writeFile(user.importFolder + "/a.skin", "U1\r\nU2\r\nU3\r\nU4\r\nU5\r\n");
    ASSERT_TRUE(waitFor([&] {
        return entriesOf(*importFiles)
               == programs + QStringList{"a.imp (imports)", "mine.imp", kOpenEntry};
    })) << entriesOf(*importFiles).join(",").toStdString();
    EXPECT_EQ(toolTipOf(*importFiles, 5), QDir::toNativeSeparators(user.importFolder + "/a.imp"));
    EXPECT_EQ(toolTipOf(*importFiles, 0), ""); // the program's, whole in the list

    ASSERT_TRUE(QFile::rename(mine, user.importFolder + "/yours.imp"));
    EXPECT_TRUE(waitFor([&] {
        return entriesOf(*importFiles)
               == programs + QStringList{"a.imp (imports)", "yours.imp", kOpenEntry};
    })) << entriesOf(*importFiles).join(",").toStdString();

    // The user's a.imp runs, and saves with the template beside it.
    selectImportFile("a.imp (imports)");
    EXPECT_EQ(importFiles->fileName(), "a.imp");
    clickFolder(skins + "/Alpha");
    EXPECT_EQ(views[0]->size(), QSize(5, 5));
    save(out, "Mine");
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(readFile(out + "/Mine.skin"), "U1\r\nU2\r\nU3\r\nMine_a.bmp,Mine_b.bmp\r\nU5\r\n");

    ASSERT_TRUE(QFile::remove(user.importFolder + "/a.imp"));
    EXPECT_TRUE(waitFor([&] {
        return entriesOf(*importFiles) == programs + QStringList{"yours.imp", kOpenEntry};
    })) << entriesOf(*importFiles).join(",").toStdString();
    EXPECT_EQ(importFiles->listIndex(), -1);
}

// The list's last entry opens an import file of any folder: it is listed and
// selected, and a question answered with no file changes nothing. Moving onto
// the entry with the keyboard selects nothing; Enter on it asks.
TEST_F(ConverterWindowTest, AnImportFileOfAnyFolderIsOpenedFromTheList)
{
    const QString far = root + "/elsewhere/far.imp";
    writeFile(far, "W1,7,7\r\n");
    selectImportFile("b.imp");
    const auto openEntry = importFiles->item(importFiles->count() - 1);
    ASSERT_EQ(openEntry->text(), kOpenEntry);

    // Without a folder of the user's own, the question starts beside the import
    // file in use.
    QTest::mouseClick(importFiles->viewport(), Qt::LeftButton, {},
                      importFiles->visualItemRect(openEntry).center());
    EXPECT_EQ(chooserStarts, QStringList({program}));
    EXPECT_EQ(importFiles->fileName(), "b.imp");

    chosen = far;
    importFiles->setFocus();
    QTest::keyClick(importFiles, Qt::Key_End);
    EXPECT_EQ(importFiles->fileName(), "b.imp");
    QTest::keyClick(importFiles, Qt::Key_Return);
    EXPECT_EQ(chooserStarts.size(), 2);
    EXPECT_EQ(entriesOf(*importFiles),
              QStringList({"a.imp", "b.imp", "c.imp", "d.imp", "e.imp", "far.imp", kOpenEntry}));
    EXPECT_EQ(importFiles->filePath(), far);
    clickFolder(skins + "/Alpha");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(views[1]->size(), QSize(7, 7));

    // Once the user's folder is there, the question starts in it.
    QDir().mkpath(user.importFolder);
    chosen.clear();
    QTest::keyClick(importFiles, Qt::Key_End);
    QTest::keyClick(importFiles, Qt::Key_Return);
    EXPECT_EQ(chooserStarts.last(), user.importFolder);
    EXPECT_EQ(importFiles->filePath(), far);

    // `trelvane --import FILE` selects a file of a listed folder where it is.
    window->setImportFile(program + "/c.imp");
    EXPECT_EQ(importFiles->listIndex(), 2);
    EXPECT_EQ(importFiles->fileCount(), 6);
}

// The last import file, the last skin clicked and the fresh-bitmaps box are as
// the user left them at the next start; what has gone since is not.
TEST_F(ConverterWindowTest, TheNextStartRemembersTheLastChoices)
{
    const QString far = root + "/elsewhere/far.imp";
    writeFile(far, "W1,7,7\r\n");
    chosen = far;
    QTest::mouseClick(importFiles->viewport(), Qt::LeftButton, {},
                      importFiles->visualItemRect(importFiles->item(importFiles->count() - 1))
                          .center());
    clickFolder(skins + "/Beta");
    freshBitmaps->click();

    openWindow();
    EXPECT_EQ(importFiles->filePath(), far);
    EXPECT_EQ(skinTree->selectedPath(), skins + "/Beta");
    EXPECT_TRUE(freshBitmaps->isChecked());
    // Nothing runs before a click.
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(views[1]->size(), QSize(275, 116));

    freshBitmaps->click();
    selectImportFile("c.imp");
    ASSERT_TRUE(QFile::remove(far));
    QDir(skins + "/Beta").removeRecursively();
    openWindow();
    EXPECT_FALSE(freshBitmaps->isChecked());
    EXPECT_EQ(importFiles->fileName(), "c.imp");
    EXPECT_EQ(importFiles->fileCount(), 5);
    EXPECT_EQ(skinTree->selectedPath(), skins);

    ASSERT_TRUE(QFile::remove(program + "/c.imp"));
    openWindow();
    EXPECT_EQ(importFiles->listIndex(), -1);
}

// Where every control lies, as a rectangle of the window.
QHash<QString, QRect> placesOf(QWidget *window)
{
    QHash<QString, QRect> places;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            places.insert(control->objectName(),
                          QRect(control->mapTo(window, QPoint(0, 0)), control->size()));
    }
    return places;
}

// What the run reads, changed on disk, runs it again on the clicked skin: the
// bitmaps and the indicator follow, and nothing else changes (no box, no
// control moved, the name typed kept).
// Wherever the program lives, its import files find their templates: a folder
// with dots or letters beyond ASCII in its name is cut nowhere, by the run's
// look at the template, its watch or the save. The program's folder is named in
// the system's notation, as the system names it there.
TEST_F(ConverterWindowTest, TemplatesAreFoundWhereverTheProgramLives)
{
    for (const char *folder : {"trelvane-1.0", "john.smith/Programs/Trelvane",
                               "Skin Tools – Ünï/trelvane-1.0"}) {
        SCOPED_TRACE(folder);
        program = root + "/" + QString::fromUtf8(folder);
        writeFile(program + "/winamp.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
        writeFile(program + "/winamp.skin", "T1\r\nT2\r\n");
        openWindow(common::shown(program));
        messages.clear();
        convert("winamp.imp", "Alpha");
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->toolTip(), "Last run, winamp.imp on Alpha: 1 warning\nthe template "
                                              + common::shown(program + "/winamp.skin")
                                              + " beside it has 2 lines, so the skin files get no "
                                                "line 4 naming their bitmaps");
        // Made whole, the template runs again by itself.
        writeFile(program + "/winamp.skin", "T1\r\nT2\r\nT3\r\nT4\r\n");
        EXPECT_TRUE(waitFor([&] { return indicator() == nullptr; }));
        save(out, "Saved");
        EXPECT_EQ(messages, QStringList({"Skin saved!"}));
        EXPECT_EQ(readFile(out + "/Saved.skin"), "T1\r\nT2\r\nT3\r\nSaved_a.bmp,Saved_b.bmp\r\n");
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->toolTip(), savedAs(out + "/Saved.skin"));
        for (const QString &file : outFiles())
            ASSERT_TRUE(QFile::remove(out + "/" + file));
    }
}

TEST_F(ConverterWindowTest, RunsAgainWhenWhatTheRunReadChanges)
{
    freshBitmaps->click();
    convert("a.imp", "Alpha");
    skinName->setText("typed");
    const QHash<QString, QRect> places = placesOf(area);
    ASSERT_EQ(indicator(), nullptr);

    // The import file, saved as editors save: moved aside, then written anew.
    const QString importFile = program + "/a.imp";
    ASSERT_TRUE(QFile::rename(importFile, importFile + "~"));
    writeFile(importFile, "R2,main.bmp\r\nZ0,0,0,10,10,50,50\r\nR2,gone.bmp\r\n");
    ASSERT_TRUE(waitFor([&] { return shown(views[0]).pixel(50, 50) == patternPixel(0, 0, 1); }));
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->toolTip(),
              "Last run, a.imp on Alpha: 1 warning\nline 3: R2,gone.bmp: gone.bmp is not in the skin");
    EXPECT_EQ(views[0]->size(), QSize(275, 348)); // fresh: the W of the old file is gone

    // A bitmap of the skin, written by a script.
    writePatternBmp(skins + "/Alpha/main.bmp", 20, 20, 5);
    EXPECT_TRUE(waitFor([&] { return shown(views[0]).pixel(51, 51) == patternPixel(1, 1, 5); }));

    // The template: d.imp's message, a box at the click, goes to the indicator
    // when the run is made again.
    convert("d.imp", "Alpha");
    ASSERT_EQ(messages, QStringList({"Invalid bitmap number (Must be 0 to 2)!"}));
    skinName->setText("typed");
    writeFile(program + "/d.skin", "D1\r\nD2\r\nD3\r\nD4\r\n");
    const QString said = "The run said: Invalid bitmap number (Must be 0 to 2)!\n" + indicator()->toolTip();
    EXPECT_TRUE(waitFor([&] { return indicator() && indicator()->toolTip() == said; }))
        << indicator()->toolTip().toStdString();
    EXPECT_EQ(messages.size(), 1);

    EXPECT_EQ(skinName->text(), "typed");
    const QHash<QString, QRect> after = placesOf(area);
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        // The bitmaps take their new sizes; the indicator is placed by its text.
        if (place.key() == "Diagnostics")
            continue;
        if (place.key().startsWith("Pic"))
            EXPECT_EQ(after[place.key()].topLeft(), place.value().topLeft()) << place.key().toStdString();
        else
            EXPECT_EQ(after[place.key()], place.value()) << place.key().toStdString();
    }
}

// A file that is being written is not run: the indicator says that the window
// waits for it, the bitmaps stay as they were, and the run follows once the
// file is whole.
TEST_F(ConverterWindowTest, AFileStillBeingWrittenIsNotRunUntilItIsWhole)
{
    writePatternBmp(root + "/next.bmp", 20, 20, 6);
    const QByteArray nextBitmap = readFile(root + "/next.bmp");
    const struct
    {
        const char *name;
        QString file;
        QByteArray cut, whole;
        QString says; // after the file's path
        QPoint pixel; // bitmap 0's, and what it shows once run again
        QRgb shows;
    } cases[] = {
        {"a skin bitmap cut short", skins + "/Alpha/main.bmp", nextBitmap.left(nextBitmap.size() / 2),
         nextBitmap, " is truncated: its pixel rows stop short of what its header says",
         {3, 3}, patternPixel(3, 3, 6)},
        {"an emptied import file", program + "/a.imp", "",
         "R2,main.bmp\r\nZ0,0,0,4,4,40,40\r\n", " is empty", {41, 41}, patternPixel(1, 1, 6)},
    };
    freshBitmaps->click();
    convert("a.imp", "Alpha");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = shown(views[0]);
        writeFile(c.file, c.cut);
        ASSERT_TRUE(waitFor([&] { return indicator() && indicator()->text() == "Waiting"; }));
        EXPECT_EQ(indicator()->toolTip(),
                  "Not run again yet: " + QDir::toNativeSeparators(c.file) + c.says);
        EXPECT_EQ(shown(views[0]), before);

        writeFile(c.file, c.whole);
        ASSERT_TRUE(waitFor([&] { return shown(views[0]).pixel(c.pixel) == c.shows; }));
        EXPECT_EQ(indicator(), nullptr);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
}

// With fresh bitmaps each run starts where the command line starts: a second
// skin's bitmaps are those of a run of its own.
TEST_F(ConverterWindowTest, FreshBitmapsMakeEachRunARunOfItsOwn)
{
    convert("b.imp", "Beta");
    const QImage lone0 = shown(views[0]), lone1 = shown(views[1]);

    openFreshWindow();
    freshBitmaps->click();
    convert("a.imp", "Alpha");
    convert("b.imp", "Beta");
    EXPECT_EQ(shown(views[0]), lone0);
    EXPECT_EQ(shown(views[1]), lone1);
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_EQ(hover(views[0], {3, 4}), "bitmap 0, pixel 3,4\nbackground: nothing has painted it yet");

    // Without them the second builds on the first.
    freshBitmaps->click();
    convert("a.imp", "Alpha");
    convert("b.imp", "Beta");
    EXPECT_NE(shown(views[0]), lone0);
}

// The pixels of bitmaps 0 and 1 that an earlier run painted are counted, by
// the skins of those runs; resetting the bitmaps, from their menu or by the
// shortcut, leaves none.
TEST_F(ConverterWindowTest, PixelsLeftByEarlierRunsAreCountedExactly)
{
    writeZip(skins + "/60.wsz", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    addImportFile("t.imp", "R2,main.bmp\r\nZ1,0,0,13,9,0,0\r\n"); // 117 pixels
    addImportFile("u.imp", "R2,main.bmp\r\nZ1,0,0,1,1,100,100\r\n");
    addImportFile("v.imp", "R2,extra.bmp\r\nZ1,0,0,8,8,0,0\r\n"); // 64 of t's
    const struct
    {
        const char *importFile, *skin;
        QString said; // the indicator's tooltip
    } steps[] = {
        {"t.imp", "60.wsz", ""},
        {"u.imp", "Alpha", "117 pixels of bitmap 1 come from an earlier run (60.wsz)"},
        {"v.imp", "Beta", "54 pixels of bitmap 1 come from earlier runs (60.wsz, Alpha)"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.importFile) + " on " + s.skin);
        convert(s.importFile, s.skin);
        EXPECT_EQ(indicator() ? indicator()->toolTip() : QString(), s.said);
    }
    EXPECT_EQ(indicator()->text(), "1 warning");

    // The shortcut, anywhere in the window.
    QTest::keyClick(skinTree, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_EQ(views[1]->size(), QSize(275, 116));
    EXPECT_EQ(shown(views[1]).pixel(0, 0), kYellow);

    convert("u.imp", "Alpha");
    convert("b.imp", "Beta");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->toolTip(), "1 pixel of bitmap 1 comes from an earlier run (Alpha)");
    // The bitmaps' own menu.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(views[i]->contextMenuPolicy(), Qt::ActionsContextMenu);
        ASSERT_EQ(views[i]->actions().size(), 1);
        EXPECT_EQ(views[i]->actions().first()->text(), "Reset the bitmaps");
        EXPECT_EQ(views[i]->actions().first()->shortcut(), QKeySequence("Ctrl+R"));
    }
    views[1]->actions().first()->trigger();
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_EQ(shown(views[1]).pixel(100, 100), kYellow);
}

// With fresh bitmaps, a skin saved from the window is byte for byte the
// command line's conversion of it, bitmap headers included.
TEST_F(ConverterWindowTest, ASavedSkinIsTheCommandLinesConversion)
{
    // A bitmap that states no resolution, and one that states the screen's.
    QByteArray none = readFile(skins + "/Alpha/main.bmp");
    putLittleEndian32(none, 38, 0);
    putLittleEndian32(none, 42, 0);
    writeFile(skins + "/None/main.bmp", none);
    QImage screen = patternImage(12, 12, 4);
    screen.setDotsPerMeterX(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
    screen.setDotsPerMeterY(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterY());
    QDir().mkpath(skins + "/Screen");
    ASSERT_TRUE(screen.save(skins + "/Screen/main.bmp", "BMP"));
    // A PNG under a bitmap's name, without a resolution.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(patternImage(9, 9, 7).save(&buffer, "PNG"));
    }
    png.remove(png.indexOf("pHYs") - 4, 21);
    writeFile(skins + "/Png/main.bmp", png);
    writeFile(program + "/r.imp", "R0,main.bmp\r\nR2,main.bmp\r\nZ1,0,0,5,5,0,0\r\n");
    writeFile(program + "/r.skin", "R1\r\nR2\r\nR3\r\nR4\r\n");
    writeFile(program + "/w.imp", "R1,main.bmp\r\nW1,9,10\r\n");
    writeFile(program + "/w.skin", "W1\r\nW2\r\nW3\r\nW4\r\n");
    ASSERT_TRUE(waitFor([&] { return importFiles->fileCount() == 7; }));
    const struct
    {
        const char *name;
        QStringList runs; // import file and skin, each run after the last
    } cases[] = {
        {"painted on the start bitmaps", {"a.imp", "Alpha"}},
        {"a second skin", {"a.imp", "Alpha", "b.imp", "Beta"}},
        {"a bitmap stating no resolution given to bitmap 0", {"r.imp", "None"}},
        {"a bitmap stating the screen's resolution", {"r.imp", "Screen"}},
        {"a PNG stating none", {"r.imp", "Png"}},
        {"a picture given, then resized", {"w.imp", "Screen"}},
    };
    freshBitmaps->click();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype i = 0; i < c.runs.size(); i += 2)
            convert(c.runs[i], c.runs[i + 1]);
        const QString name = QStringLiteral("Skin%1").arg(++n);
        const QString fromWindow = out + "/window", fromCli = out + "/cli";
        QDir().mkpath(fromWindow);
        save(fromWindow, name);
        ASSERT_EQ(messages.takeLast(), "Skin saved!");

        // Named as a user of the platform names them.
        QProcess cli;
        startsWithoutConsole(cli);
        cli.start(TRELVANE_CLI,
                  {"--import", QDir::toNativeSeparators(program + "/" + c.runs[c.runs.size() - 2]),
                   "--dest", QDir::toNativeSeparators(fromCli), "--name", name,
                   QDir::toNativeSeparators(skins + "/" + c.runs.last())});
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        for (const QString &file : {name + ".skin", name + "_a.bmp", name + "_b.bmp"}) {
            SCOPED_TRACE(file.toStdString());
            const QByteArray cliBytes = readFile(fromCli + "/" + file);
            ASSERT_FALSE(cliBytes.isEmpty());
            EXPECT_EQ(readFile(fromWindow + "/" + file), cliBytes);
        }
    }
}

// What assistive tools read for each control: its visible label, or what it
// is.
TEST_F(ConverterWindowTest, EveryControlIsNamedForAssistiveTools)
{
    addImportFile("g.imp", "R2,gone.bmp\r\nR2,main.bmp\r\nZ0,-1,0,5,5,0,0\r\nx\r\n");
    convert("g.imp", "Alpha");
    const struct
    {
        const char *control;
        const char *name;
    } controls[] = {
        {"Frame1", "Export"},
        {"Frame2", "Skin directory"},
        {"Frame3", "Import File"},
        {"Dir1", "Skin directory"},
        {"File1", "Import File"},
        {"Label1", "Save Path:"},
        {"DestPath", "Save Path"},
        {"BrowseSavePath", "Browse for the Save Path"},
        {"Label2", "Skin Name:"},
        {"SkinName", "Skin Name"},
        {"BtnSave", "Save as Quoril Skin"},
        {"Pic0", "Bitmap 0"},
        {"Pic1", "Bitmap 1"},
        {"FreshBitmaps", "Fresh bitmaps for every skin"},
        {"Diagnostics", "Problems of the last run: 2 warnings, 1 note"},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.control);
        auto *control = window->findChild<QWidget *>(c.control);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), c.name);
    }
}

// What assistive tools reach from the window: its children that the user sees,
// each named; a control the window keeps hidden (bitmap 2, the indicator before
// a run has problems) is no part of it, and comes in once it shows.
TEST_F(ConverterWindowTest, AssistiveToolsReachOnlyTheControlsThatShow)
{
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(top, nullptr);
    // The window itself is read as any window of plain widgets is: its menu bar,
    // then its drawing area, which holds the controls.
    QWidget plain;
    EXPECT_EQ(top->role(), QAccessible::queryAccessibleInterface(&plain)->role());
    EXPECT_EQ(top->text(QAccessible::Name), window->windowTitle());
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->role(), QAccessible::MenuBar);
    EXPECT_EQ(top->child(1)->object(), area);
    QAccessibleInterface *read = top->child(1);
    const auto reached = [&] {
        QStringList names;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *child = read->child(i);
            EXPECT_NE(child, nullptr) << i;
            if (!child)
                continue;
            auto *control = qobject_cast<QWidget *>(child->object());
            EXPECT_TRUE(control && control->isVisible()) << child->text(QAccessible::Name).toStdString();
            EXPECT_FALSE(child->state().invisible) << child->text(QAccessible::Name).toStdString();
            EXPECT_EQ(read->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), read);
            names << child->text(QAccessible::Name);
        }
        return names;
    };
    QStringList names = reached();
    EXPECT_EQ(names.count("Bitmap 0"), 1) << names.join(", ").toStdString();
    EXPECT_EQ(names.count("Bitmap 1"), 1);
    EXPECT_FALSE(names.contains("Bitmap 2")) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains("")) << names.join(", ").toStdString();
    EXPECT_EQ(read->indexOfChild(QAccessible::queryAccessibleInterface(views[2])), -1);
    // The hidden bitmap, asked for directly, names no control the user could find.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(views[2])->text(QAccessible::Name), "");
    EXPECT_EQ(read->indexOfChild(QAccessible::queryAccessibleInterface(window->findChild<QWidget *>("Diagnostics"))), -1);

    addImportFile("g.imp", "R2,gone.bmp\r\nR2,main.bmp\r\n");
    convert("g.imp", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    names = reached();
    EXPECT_EQ(names.count("Problems of the last run: 1 warning"), 1) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains("Bitmap 2"));
}

// `trelvane SKIN` with exactly one import file listed runs it at once; with
// one more in the user's folder it asks which.
TEST_F(ConverterWindowTest, SkinNamedAtStartRunsTheOnlyImportFileListed)
{
    program = root + "/one";
    writeFile(program + "/only.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
    openFreshWindow();
    // As the command line hands it over: absolute, in the programs' notation
    // (tests/common/launch_test.cpp).
    const QString alpha = skins + "/Alpha";
    window->openSkin(alpha);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(importFiles->fileName(), "only.imp");
    EXPECT_EQ(skinName->text(), "Alpha");
    EXPECT_EQ(shown(views[0]).pixel(9, 9), patternPixel(9, 9, 1));

    writeFile(user.importFolder + "/mine.imp", "W0,5,5\r\n");
    openFreshWindow();
    window->openSkin(alpha);
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
    EXPECT_EQ(importFiles->listIndex(), -1);
}

// The box lies in the free corner below bitmap 1, beside every control of the
// window's design and above the indicator, and on top of the bitmaps: a bitmap
// grown over the corner leaves it to be seen and clicked.
TEST_F(ConverterWindowTest, FreshBitmapsBoxLiesInTheFreeCornerOnTopOfTheBitmaps)
{
    const QRect box = freshBitmaps->geometry();
    EXPECT_TRUE(area->rect().contains(box));
    EXPECT_EQ(freshBitmaps->parentWidget(), area);
    EXPECT_LE(freshBitmaps->sizeHint().width(), box.width());
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Pic0", "Pic1"}) {
        const auto *control = window->findChild<QWidget *>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->geometry().intersects(box)) << name;
    }
    addImportFile("g.imp", "W0,600,400\r\nR2,gone.bmp\r\n");
    convert("g.imp", "Alpha");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_FALSE(indicator()->geometry().intersects(box));
    ASSERT_TRUE(views[0]->geometry().contains(box));
    EXPECT_NE(shown(area).pixel(box.center()), kRed);
    QTest::mouseClick(freshBitmaps, Qt::LeftButton);
    EXPECT_TRUE(freshBitmaps->isChecked());
}

// A run's box waits in an event loop of its own; a change that comes in then is
// run once the run is over, not in the middle of it.
TEST_F(ConverterWindowTest, AChangeDuringARunsBoxIsRunAfterIt)
{
    const QString importFile = program + "/h.imp";
    addImportFile("h.imp", "R3,main.bmp\r\nR2,main.bmp\r\nZ0,0,0,5,5,0,0\r\n");
    freshBitmaps->click();
    auto *watch = window->findChild<converter::RunWatch *>("RunWatch");
    ASSERT_NE(watch, nullptr);
    QSignalSpy changed(watch, &converter::RunWatch::changed);
    convert("h.imp", "Alpha");
    ASSERT_EQ(shown(views[0]).pixel(4, 4), patternPixel(4, 4, 1));
    messages.clear();
    bool changedInBox = false;
    window->setNotify([&](const QString &text) {
        messages << text;
        // The box is open: the file changes, and the watch says so meanwhile.
        writeFile(importFile, "R2,main.bmp\r\nZ0,0,0,5,5,100,100\r\n");
        changedInBox = changed.wait(kPatienceMs);
    });
    clickFolder(skins + "/Alpha");
    ASSERT_TRUE(changedInBox);
    EXPECT_EQ(messages, QStringList({"Invalid bitmap number (Must be 0 to 2)!"}));
    // The click's run painted the old file's rectangle over fresh bitmaps; the
    // run after it starts fresh again and paints the new file's alone.
    EXPECT_TRUE(waitFor([&] { return shown(views[0]).pixel(104, 104) == patternPixel(4, 4, 1); }));
    EXPECT_EQ(shown(views[0]).pixel(4, 4), kRed);
    EXPECT_EQ(messages.size(), 1);
}

// The Save Path box's own folder dialog, and the home folder written "~".
class SavePathTest : public ConverterWindowTest
{
public:
    void SetUp() override
    {
        home = dir.path() + "/home";
        QDir().mkpath(home);
#ifndef Q_OS_WIN
        // Windows names the user's home folder from their profile, not from HOME.
        oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
#endif
        ConverterWindowTest::SetUp();
        browse = window->findChild<QToolButton *>("BrowseSavePath");
        ASSERT_NE(browse, nullptr);
        window->setChooseSaveFolder([this](const QString &start) {
            folderStarts << start;
            return chosenFolder;
        });
    }
    void TearDown() override
    {
#ifndef Q_OS_WIN
        qputenv("HOME", oldHome);
#endif
    }

    // The home folder as the window finds it: the test's own where HOME names it.
    QString homeFolder() const { return common::typed(QDir::homePath()); }

    QString home;
    QByteArray oldHome;
    QToolButton *browse = nullptr;
    QString chosenFolder;      // what the user picks in the folder dialog
    QStringList folderStarts;  // where each dialog started
};

// The dialog starts in the folder the box names, or the nearest one above it
// that is there; what the user picks goes into the box as they read paths, and
// a dialog closed without a pick leaves the box alone. Each way of pressing the
// control opens it.
TEST_F(SavePathTest, BrowseStartsInTheBoxsFolderAndPutsThePickInTheBox)
{
    writeFile(out + "/file", "x");
    const QString picked = root + "/picked";
    const struct
    {
        const char *name;
        QString box;
        QString starts;
        QString picks;
        QString boxAfter;
    } cases[] = {
        {"a folder that is there", common::shown(out), out, picked, common::shown(picked)},
        {"a folder yet to be made", common::shown(out + "/new/deeper"), out, picked,
         common::shown(picked)},
        {"a file on the way", common::shown(out + "/file/sub"), out, picked, common::shown(picked)},
        {"the home folder", "~", homeFolder(), picked, common::shown(picked)},
        {"inside the home folder", common::shown("~/Skins"), homeFolder(), picked,
         common::shown(picked)},
        {"no pick", common::shown(out), out, "", common::shown(out)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *how : {"click", "space"}) {
            SCOPED_TRACE(how);
            folderStarts.clear();
            savePath->setText(c.box);
            chosenFolder = c.picks;
            if (QByteArray(how) == "click") {
                QTest::mouseClick(browse, Qt::LeftButton);
            } else {
                browse->setFocus();
                QTest::keyClick(browse, Qt::Key_Space);
            }
            ASSERT_EQ(folderStarts.size(), 1);
            EXPECT_EQ(QFileInfo(folderStarts.first()).canonicalFilePath(),
                      QFileInfo(c.starts).canonicalFilePath());
            EXPECT_EQ(savePath->text(), c.boxAfter);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// Beside the box, above its right end, clear of the frame's title, inside the
// frame and the window, where no other control lies; the design's controls keep
// their places.
TEST_F(SavePathTest, BrowseLiesInTheFreeRowAboveTheBox)
{
    auto *frame = window->findChild<QGroupBox *>("Frame1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(browse->parentWidget(), frame);
    EXPECT_EQ(browse->text(), QString::fromUtf8("Browse\u2026"));
    const QRect place = browse->geometry();
    EXPECT_EQ(place.right(), savePath->geometry().right());
    EXPECT_LE(place.bottom(), savePath->geometry().top() - 1);
    EXPECT_GE(place.top(), 0);
    EXPECT_FALSE(titleOf(frame).intersects(place));
    EXPECT_LE(browse->fontMetrics().horizontalAdvance(browse->text()), place.width());
    EXPECT_LE(browse->fontMetrics().height(), place.height());
    EXPECT_EQ(savePath->geometry(), QRect(67, 15, 323, 22));
    EXPECT_EQ(frame->geometry(), QRect(167, -1, 554, 73));
}

// "~" is the user's home folder wherever a save goes; the box keeps it as typed,
// and the indicator names where the skin went.
TEST_F(SavePathTest, ATildeSavesIntoTheHomeFolder)
{
    convert("a.imp", "Alpha");
    const QString inside = homeFolder() + "/Skins/Quoril";
#ifdef Q_OS_WIN
    // The user's real profile: only what the test makes there is removed.
    ASSERT_FALSE(QFileInfo::exists(homeFolder() + "/Skins"));
#endif
    const struct
    {
        const char *name;
        QString box;
        QString folder;
    } cases[] = {
        {"inside the home folder", common::shown("~/Skins/Quoril"), inside},
        {"with a trailing separator", common::shown("~/Skins/Quoril/"), inside},
#ifndef Q_OS_WIN
        {"the home folder itself", "~", homeFolder()},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        savePath->setText(c.box);
        skinName->setText("Tilde");
        QTest::mouseClick(saveButton, Qt::LeftButton);
        EXPECT_EQ(messages, QStringList({"Skin saved!"}));
        EXPECT_EQ(folderFiles(c.folder), QStringList({"Tilde.skin", "Tilde_a.bmp", "Tilde_b.bmp"}));
        EXPECT_EQ(savePath->text(), c.box);
        ASSERT_NE(indicator(), nullptr);
        EXPECT_EQ(indicator()->toolTip(), savedAs(c.folder + "/Tilde.skin"));
        EXPECT_FALSE(QFileInfo::exists(program + "/~"));
        for (const QString &file : folderFiles(c.folder))
            QFile::remove(c.folder + "/" + file);
    }
    QDir(homeFolder() + "/Skins").removeRecursively();
}

// A missing Save Path is made with the folders on the way, as the command line
// makes its destination; one that cannot be made is said with the system's
// reason, and nothing is written.
TEST_F(SavePathTest, ASaveMakesTheMissingFolderOrSaysWhyItCannot)
{
    convert("a.imp", "Alpha");
    writeFile(out + "/file", "x");
    const struct
    {
        const char *name;
        QString destination;
        QString refusal; // empty: saved
    } cases[] = {
        {"one folder missing", out + "/new", ""},
        {"several folders missing", out + "/a/b/c", ""},
        {"a file in the way", out + "/file/sub",
         "The skin was not saved: cannot make the destination folder "
             + QDir::toNativeSeparators(out + "/file/sub") + ": " + platform::notAFolderReason()},
        {"a file deeper in the way", out + "/file/sub/deeper",
         "The skin was not saved: cannot make the destination folder "
             + QDir::toNativeSeparators(out + "/file/sub/deeper") + ": "
             + platform::notAFolderReason()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        save(c.destination, "Made");
        EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(c.destination));
        ASSERT_NE(indicator(), nullptr);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(messages, QStringList({"Skin saved!"}));
            EXPECT_EQ(folderFiles(c.destination), QStringList({"Made.skin", "Made_a.bmp", "Made_b.bmp"}));
            EXPECT_EQ(indicator()->text(), "Saved");
            EXPECT_EQ(indicator()->toolTip(), savedAs(c.destination + "/Made.skin"));
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
            EXPECT_EQ(indicator()->text(), "Not saved");
            EXPECT_EQ(indicator()->toolTip(), c.refusal);
            EXPECT_EQ(readFile(out + "/file"), "x");
        }
    }
    EXPECT_EQ(outFiles(), QStringList({"file"}));
}

// What the box holds is remembered, as typed or as picked, for the next start;
// a window that remembers nothing starts where it always did.
TEST_F(SavePathTest, TheSavePathIsRememberedForTheNextStart)
{
    const QString typedIn = common::shown("~/typed");
    savePath->selectAll();
    QTest::keyClicks(savePath, typedIn);
    openWindow();
    EXPECT_EQ(savePath->text(), typedIn);

    window->setChooseSaveFolder([this](const QString &) { return root + "/picked"; });
    QTest::mouseClick(window->findChild<QToolButton *>("BrowseSavePath"), Qt::LeftButton);
    openWindow();
    EXPECT_EQ(savePath->text(), common::shown(root + "/picked"));

    // Set by the program (a save's own look at it), not by the user: not kept.
    savePath->setText(common::shown(out));
    openWindow();
    EXPECT_EQ(savePath->text(), common::shown(root + "/picked"));

    openFreshWindow();
    EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(program));
    user.settingsFile.clear();
    savePath->selectAll();
    QTest::keyClicks(savePath, typedIn);
    openWindow();
    EXPECT_EQ(savePath->text(), QDir::toNativeSeparators(program));
}

// A skin that lacks two bitmaps: numbers.bmp has a stand-in in the skin,
// main.bmp is in the fallback skin Alpha. Bitmap 0 shows at 1,1 what filled
// numbers.bmp and at 11,1 what filled main.bmp (from 11,11, outside the
// stand-in, which bitmap 2 keeps when main.bmp is not found); red where nothing
// did.
class GapFillingMenuWindowTest : public ConverterWindowTest
{
public:
    void SetUp() override
    {
        ConverterWindowTest::SetUp();
        writePatternBmp(skins + "/Numbers/nums_ex.bmp", 6, 6, 3);
        writeFile(program + "/m.imp", "R2,numbers.bmp\r\nZ0,0,0,6,6,0,0\r\nR2,main.bmp\r\nZ0,10,10,6,6,10,0\r\n");
        writeFile(program + "/m.skin", "M1\r\nM2\r\nM3\r\nM4\r\n");
        openWindow();
        // Each run starts from the bitmaps' start, so that it shows its own filling.
        freshBitmaps->click();
    }

    // The menu the window offers, its dialog answering with `fallback`.
    converter::GapFillingMenu *menu()
    {
        auto *menu = qobject_cast<converter::GapFillingMenu *>(window->gapFillingMenu());
        if (menu)
            menu->setChooseFallback([this](common::SkinPick, const QString &) { return fallback; });
        return menu;
    }
    QAction *item(const char *name) { return menu()->findChild<QAction *>(name); }

    std::pair<QRgb, QRgb> filled() const
    {
        const QImage bitmap = shown(views[0]);
        return {bitmap.pixel(1, 1), bitmap.pixel(11, 1)};
    }
    // The indicator's line of how gaps are filled; empty when it has none.
    QString hint() const
    {
        const QString last = indicator() ? indicator()->toolTip().section('\n', -1) : QString();
        return last.startsWith("Missing bitmaps: ") ? last : QString();
    }

    QString fallback; // what the fallback dialog picks
};

// Each pick runs the skin again at once with the filling picked, says it in the
// indicator, and is what the next start runs with.
TEST_F(GapFillingMenuWindowTest, EachPickRunsAgainAndIsRemembered)
{
    convert("m.imp", "Numbers");
    const QRgb standIn = patternPixel(1, 1, 3), fromAlpha = patternPixel(11, 11, 1);
    const QString alpha = skins + "/Alpha";
    const QString alphaHint = "the fallback skin " + QDir::toNativeSeparators(alpha);
    const struct
    {
        const char *name;
        const char *item; // triggered; none for the start
        QString picks;    // what the fallback dialog gives
        std::pair<QRgb, QRgb> filled;
        QString hint;     // the indicator's last line
        bool standIns, fallback;
    } steps[] = {
        {"nothing filled", nullptr, "", {kRed, kRed}, "", false, false},
        {"stand-ins on", "UseStandIns", "", {standIn, kRed}, "Missing bitmaps: the skin's own stand-ins", true, false},
        {"a fallback", "ChooseFallback", alpha, {standIn, fromAlpha},
         "Missing bitmaps: the skin's own stand-ins, then " + alphaHint, true, true},
        {"no pick in the dialog", "ChooseFallback", "", {standIn, fromAlpha},
         "Missing bitmaps: the skin's own stand-ins, then " + alphaHint, true, true},
        {"stand-ins off", "UseStandIns", "", {kRed, fromAlpha}, "Missing bitmaps: " + alphaHint, false, true},
        {"no fallback", "NoFallback", "", {kRed, kRed}, "", false, false},
    };
    for (const auto &c : steps) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(menu(), nullptr);
        fallback = c.picks;
        if (c.item)
            item(c.item)->trigger();
        EXPECT_EQ(filled(), c.filled);
        EXPECT_EQ(hint(), c.hint);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

        openWindow();
        EXPECT_EQ(item("UseStandIns")->isChecked(), c.standIns);
        EXPECT_EQ(item("ChooseFallback")->isChecked(), c.fallback);
        EXPECT_EQ(item("NoFallback")->isChecked(), !c.fallback);
        clickFolder(skins + "/Numbers");
        EXPECT_EQ(filled(), c.filled);
        EXPECT_EQ(hint(), c.hint);
        messages.clear();
    }
}

// The environment sets what it names for that start over what was picked
// before, and the menu shows it; it is not remembered, and a pick in the menu
// then holds.
TEST_F(GapFillingMenuWindowTest, TheEnvironmentSetsTheStartOverWhatWasPicked)
{
    fallback = skins + "/Alpha";
    item("UseStandIns")->trigger();
    item("ChooseFallback")->trigger();
    const QRgb standIn = patternPixel(1, 1, 3), fromAlpha = patternPixel(11, 11, 1);
    const struct
    {
        const char *name;
        std::vector<std::pair<const char *, QString>> environment;
        std::pair<QRgb, QRgb> filled;
        bool standIns, fallback;
    } cases[] = {
        {"nothing set", {}, {standIn, fromAlpha}, true, true},
        {"stand-ins off", {{"TRELVANE_SUBSTITUTE", "0"}}, {kRed, fromAlpha}, false, true},
        {"another fallback", {{"TRELVANE_FALLBACK", skins + "/Beta/none"}}, {standIn, kRed}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.environment)
            environment.insert(name, value);
        window->setGapFilling(converter::gapFillingFrom(environment));
        EXPECT_EQ(item("UseStandIns")->isChecked(), c.standIns);
        EXPECT_EQ(item("ChooseFallback")->isChecked(), c.fallback);
        convert("m.imp", "Numbers");
        EXPECT_EQ(filled(), c.filled);
    }
    // The last start's environment named a fallback that cannot be opened: said
    // until the user picks one.
    ASSERT_NE(indicator(), nullptr);
    EXPECT_TRUE(indicator()->toolTip().contains("TRELVANE_FALLBACK: cannot use the fallback skin"));
    item("ChooseFallback")->trigger();
    EXPECT_EQ(filled(), std::make_pair(standIn, fromAlpha));
    EXPECT_FALSE(indicator()->toolTip().contains("TRELVANE_FALLBACK"));
}

// A fallback picked that cannot be opened stays picked, is left out of the runs
// and is said with their problems, at every start while it is picked.
TEST_F(GapFillingMenuWindowTest, AFallbackThatCannotBeOpenedIsSaid)
{
    const QString gone = root + "/gone.wsz";
    const QString said = "Cannot use the fallback skin " + QDir::toNativeSeparators(gone)
                         + ": no such file or folder; no file is taken from it";
    convert("m.imp", "Numbers");
    fallback = gone;
    item("ChooseFallback")->trigger();
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(item("ChooseFallback")->isChecked());
        ASSERT_NE(indicator(), nullptr);
        EXPECT_TRUE(indicator()->toolTip().split('\n').contains(said)) << indicator()->toolTip().toStdString();
        EXPECT_EQ(filled(), std::make_pair(kRed, kRed));
        openWindow();
        convert("m.imp", "Numbers");
    }
}

// The indicator comes last in the Tab order while it shows; Enter and Space
// list its problems as a click does; assistive tools read the count as its name
// and the list as its description, and are told when they change.
TEST_F(ConverterWindowTest, TheIndicatorTakesTheFocusAndReadsItsProblems)
{
    addImportFile("g.imp", "R2,gone.bmp\r\nR2,main.bmp\r\nZ0,-1,0,5,5,0,0\r\nx\r\n");
    convert("g.imp", "Alpha");
    QToolButton *shows = indicator();
    ASSERT_NE(shows, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    freshBitmaps->setFocus();
    QTest::keyClick(freshBitmaps, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shows);
    QTest::keyClick(shows, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), skinTree);

    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(shows);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->state().focusable);
    EXPECT_EQ(read->text(QAccessible::Name), "Problems of the last run: 2 warnings, 1 note");
    const QString list = shows->toolTip();
    EXPECT_EQ(list.count('\n'), 3) << list.toStdString();
    EXPECT_TRUE(list.startsWith("Last run, g.imp on Alpha: 2 warnings, 1 note\nline 1: R2,gone.bmp: "))
        << list.toStdString();
    EXPECT_EQ(read->text(QAccessible::Description), list);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        shows->setFocus();
        QTest::keyClick(shows, key);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text(), list);
    }
    QToolTip::hideText();

    // Another run's problems are read in their place; a run without any hides
    // the indicator and leaves nothing to read.
    freshBitmaps->click(); // nothing left of earlier runs to count
    addImportFile("h.imp", "R2,gone.bmp\r\n");
    convert("h.imp", "Alpha");
    EXPECT_EQ(read->text(QAccessible::Name), "Problems of the last run: 1 warning");
    EXPECT_EQ(read->text(QAccessible::Description), shows->toolTip());
    EXPECT_TRUE(shows->toolTip().startsWith("Last run, h.imp on Alpha: 1 warning\n")) << shows->toolTip().toStdString();
    writeFile(program + "/h.skin", "H1\r\nH2\r\nH3\r\nH4\r\n");
    writeFile(program + "/h.imp", "W1,7,7\r\n");
    ASSERT_TRUE(waitFor([&] { return indicator() == nullptr; }));
    EXPECT_EQ(read->text(QAccessible::Name), "");
    EXPECT_EQ(read->text(QAccessible::Description), "");

    // After a save with nothing else to say, the name is where the skin went.
    save(out, "Read");
    ASSERT_EQ(indicator(), shows);
    EXPECT_EQ(read->text(QAccessible::Name), "Saved");
    EXPECT_EQ(read->text(QAccessible::Description), savedAs(out + "/Read.skin"));
}

} // namespace

namespace {

// The window's actions, found by name among the menus'.
QAction *menuAction(QWidget *window, const char *name)
{
    return window->findChild<QAction *>(QLatin1String(name));
}

// What the window hands the desktop, and what it picks when asked for a skin.
class ConverterMenusTest : public ConverterWindowTest
{
public:
    void SetUp() override
    {
        ConverterWindowTest::SetUp();
        writeZip(skins + "/Packed.wsz", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
        writeFile(root + "/far/x.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
        openMenuWindow();
    }

    void openMenuWindow()
    {
        openWindow();
        hookDesktop();
    }

    void hookDesktop()
    {
        window->setChooseSkin([this](common::SkinPick pick, const QString &start) {
            picks << (pick == common::SkinPick::Archive ? "archive in " : "folder in ") + start;
            return pickedSkin;
        });
        window->setOpenUrl([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    // Shortcuts go to the window the user works in.
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Drops the paths on the window as a file manager does.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = area->mapTo(window.get(), QPoint(300, 300));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        return dropped.isAccepted();
    }

    QStringList recentEntries() const
    {
        QStringList paths;
        for (const QAction *action : window->findChild<QMenu *>("RecentSkins")->actions())
            if (action->data().isValid())
                paths << (action->isEnabled() ? "" : "(gone) ") + action->data().toString();
        return paths;
    }

    QString pickedSkin;
    QStringList picks;
    QList<QUrl> opened;
};

TEST_F(ConverterMenusTest, EachActionAndItsShortcutDoWhatTheySay)
{
    struct Case
    {
        const char *action;
        const char *text;
        QKeySequence shortcut;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"OpenSkin", "&Open Skin\u2026", QKeySequence("Ctrl+O"),
         [&] {
             selectImportFile("a.imp");
             pickedSkin = skins + "/Packed.wsz";
         },
         [&] {
             EXPECT_EQ(picks, QStringList({"archive in " + skins}));
             EXPECT_EQ(skinName->text(), "Packed");
             EXPECT_EQ(skinTree->selectedPath(), skins + "/Packed.wsz");
             EXPECT_EQ(shown(views[0]).pixel(3, 4), patternPixel(3, 4, 1));
         }},
        {"OpenSkinFolder", "Open Skin &Folder\u2026", QKeySequence("Ctrl+Shift+O"),
         [&] {
             selectImportFile("b.imp");
             pickedSkin = skins + "/Beta";
         },
         [&] {
             EXPECT_EQ(picks, QStringList({"folder in " + skins}));
             EXPECT_EQ(skinName->text(), "Beta");
             EXPECT_EQ(skinTree->selectedPath(), skins + "/Beta");
         }},
        {"OpenImportFile", "Open &Import File\u2026", {}, [&] { chosen = root + "/far/x.imp"; },
         [&] {
             EXPECT_EQ(chooserStarts.size(), 1);
             EXPECT_EQ(importFiles->filePath(), root + "/far/x.imp");
         }},
        {"OpenImportFolder", "Open Import Fol&der", {}, [] {},
         [&] {
             EXPECT_TRUE(QFileInfo(user.importFolder).isDir());
             EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(user.importFolder)}));
         }},
        {"Save", "&Save", QKeySequence("Ctrl+S"),
         [&] {
             convert("a.imp", "Alpha");
             savePath->setText(QDir::toNativeSeparators(out));
         },
         [&] {
             EXPECT_EQ(outFiles(), QStringList({"Alpha.skin", "Alpha_a.bmp", "Alpha_b.bmp"}));
             EXPECT_EQ(messages, QStringList({"Skin saved!"}));
             messages.clear();
         }},
        {"Quit", "&Quit", QKeySequence("Ctrl+Q"), [] {}, [&] { EXPECT_FALSE(window->isVisible()); }},
        {"Manual", "&Manual", QKeySequence("F1"),
         [&] { writeFile(program + "/manual/trelvane.html", "<html></html>"); },
         [&] { EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(program + "/manual/trelvane.html")})); }},
        {"About", "&About Trelvane", {}, [] {},
         [&] {
             auto *box = window->findChild<QMessageBox *>("About");
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(box->isVisible());
             EXPECT_EQ(box->windowTitle(), "About Trelvane");
             EXPECT_TRUE(box->text().startsWith("Trelvane " + QString::fromLatin1(TRELVANE_VERSION)));
             EXPECT_TRUE(box->text().contains("MIT License"));
             box->close();
         }},
    };
    for (const Case &c : cases) {
        for (const bool byShortcut : {false, true}) {
            if (byShortcut && c.shortcut.isEmpty())
                continue;
            SCOPED_TRACE(std::string(c.action) + (byShortcut ? " by its shortcut" : " from the menu"));
            openFreshWindow();
            hookDesktop();
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QDir(user.importFolder).removeRecursively();
            QFile::remove(program + "/manual/trelvane.html");
            picks.clear();
            opened.clear();
            chooserStarts.clear();
            messages.clear();
            QAction *action = menuAction(window.get(), c.action);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(action->shortcut(), c.shortcut);
            c.prepare();
            activate();
            if (byShortcut)
                QTest::keySequence(skinTree, c.shortcut);
            else
                action->trigger();
            c.check();
            EXPECT_EQ(messages, QStringList());
        }
    }
    // Ctrl+R still resets the bitmaps.
    EXPECT_EQ(menuAction(window.get(), "ResetBitmaps")->shortcut(), QKeySequence("Ctrl+R"));
}

TEST_F(ConverterMenusTest, SaveIsEnabledExactlyWhenTheSaveButtonIs)
{
    QAction *save = menuAction(window.get(), "Save");
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    // Nothing happens while disabled.
    activate();
    QTest::keySequence(skinTree, QKeySequence("Ctrl+S"));
    EXPECT_EQ(outFiles(), QStringList());
    convert("a.imp", "Alpha");
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    saveButton->setEnabled(false);
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(ConverterMenusTest, MenusHaveTheirEntriesInOrder)
{
    const auto names = [&](const char *menu) {
        QStringList shown;
        for (const QAction *action : window->findChild<QMenu *>(menu)->actions())
            shown << (action->isSeparator() ? "-" : action->menu() ? action->menu()->objectName() : action->objectName());
        return shown;
    };
    EXPECT_EQ(names("FileMenu"), QStringList({"OpenSkin", "OpenSkinFolder", "OpenImportFile", "OpenImportFolder",
                                              "RecentSkins", "-", "Save", "-", "Quit"}));
    EXPECT_EQ(names("HelpMenu"), QStringList({"Manual", "About"}));
    // Above the drawing area, which keeps the designed places.
    auto *bar = window->findChild<QMenuBar *>("MenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->geometry().bottom(), area->geometry().top());
    EXPECT_GT(area->geometry().top(), 0);
}

TEST_F(ConverterMenusTest, RecentSkinsFollowEveryWayASkinIsOpened)
{
    selectImportFile("a.imp");
    clickFolder(skins + "/Alpha");          // the tree
    pickedSkin = skins + "/Packed.wsz";
    menuAction(window.get(), "OpenSkin")->trigger(); // the dialog
    ASSERT_TRUE(drop({QUrl::fromLocalFile(skins + "/Beta")})); // a drop
    window->openSkin(skins + "/Alpha");                        // the command line, again
    EXPECT_EQ(recentEntries(), QStringList({skins + "/Alpha", skins + "/Beta", skins + "/Packed.wsz"}));

    // A new window remembers them; the one chosen opens, and comes first.
    openMenuWindow();
    EXPECT_EQ(recentEntries(), QStringList({skins + "/Alpha", skins + "/Beta", skins + "/Packed.wsz"}));
    selectImportFile("a.imp");
    QAction *packed = nullptr;
    for (QAction *action : window->findChild<QMenu *>("RecentSkins")->actions())
        if (action->data().toString() == skins + "/Packed.wsz")
            packed = action;
    ASSERT_NE(packed, nullptr);
    packed->trigger();
    EXPECT_EQ(skinName->text(), "Packed");
    EXPECT_EQ(recentEntries(), QStringList({skins + "/Packed.wsz", skins + "/Alpha", skins + "/Beta"}));
    // The dialog starts beside the last skin.
    pickedSkin.clear();
    picks.clear();
    menuAction(window.get(), "OpenSkinFolder")->trigger();
    EXPECT_EQ(picks, QStringList({"folder in " + skins}));

    // A vanished skin is shown, disabled.
    ASSERT_TRUE(QDir(skins + "/Beta").removeRecursively());
    emit window->findChild<QMenu *>("RecentSkins")->aboutToShow();
    EXPECT_EQ(recentEntries(),
              QStringList({skins + "/Packed.wsz", skins + "/Alpha", "(gone) " + skins + "/Beta"}));

    // At most ten.
    for (int n = 0; n < 12; ++n) {
        QDir().mkpath(skins + QStringLiteral("/S%1").arg(n));
        window->openSkin(skins + QStringLiteral("/S%1").arg(n));
    }
    EXPECT_EQ(recentEntries().size(), 10);
    EXPECT_EQ(recentEntries().first(), skins + "/S11");
    EXPECT_EQ(recentEntries().last(), skins + "/S2");

    window->findChild<QAction *>("ClearRecentSkins")->trigger();
    EXPECT_EQ(recentEntries(), QStringList());
    openMenuWindow();
    EXPECT_EQ(recentEntries(), QStringList());
}

TEST_F(ConverterMenusTest, DropsOpenSkinsAndImportFilesAndRefuseTheRest)
{
    writeFile(root + "/notes.txt", "text");
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        bool accepted;
        QString skinName;   // after the drop, with a.imp selected before
        QString importFile; // selected after the drop
        QString said;       // the start of the box's text
    };
    const Case cases[] = {
        {"skin folder", {QUrl::fromLocalFile(skins + "/Alpha")}, true, "Alpha", program + "/a.imp", {}},
        {"skin archive", {QUrl::fromLocalFile(skins + "/Packed.wsz")}, true, "Packed", program + "/a.imp", {}},
        {"import file", {QUrl::fromLocalFile(root + "/far/x.imp")}, true, "", root + "/far/x.imp", {}},
        {"other file", {QUrl::fromLocalFile(root + "/notes.txt")}, false, "", program + "/a.imp",
         QDir::toNativeSeparators(root + "/notes.txt") + " is not a skin"},
        {"two skins", {QUrl::fromLocalFile(skins + "/Alpha"), QUrl::fromLocalFile(skins + "/Beta")}, false, "",
         program + "/a.imp", "2 things were dropped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFreshWindow();
        hookDesktop();
        selectImportFile("a.imp");
        messages.clear();
        EXPECT_EQ(drop(c.urls), c.accepted);
        EXPECT_EQ(skinName->text(), c.skinName);
        EXPECT_EQ(importFiles->filePath(), c.importFile);
        if (c.said.isEmpty()) {
            EXPECT_EQ(messages, QStringList());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.first().startsWith(c.said)) << messages.first().toStdString();
        }
    }
    // Something that is no file is not taken at all.
    QMimeData text;
    text.setText("words");
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ConverterMenusTest, ManualNotFoundOrNotOpenedIsSaid)
{
    QAction *manual = menuAction(window.get(), "Manual");
    manual->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("The manual was not found"));
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(program + "/manual/trelvane.html")));

    writeFile(program + "/manual/trelvane.html", "<html></html>");
    window->setOpenUrl([](const QUrl &) { return false; });
    messages.clear();
    manual->trigger();
    EXPECT_EQ(messages, QStringList({"The manual " + QDir::toNativeSeparators(program + "/manual/trelvane.html")
                                     + " could not be opened: the desktop has no program that shows it."}));
}

// The build puts the manual beside the program.
TEST(ConverterManualTest, TheBuildsManualLiesBesideTheProgram)
{
    const QString page = QStringLiteral(TRELVANE_MANUAL_PAGE);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("--import")) << "not the converter's page";
    const QString programFolder = QFileInfo(QFileInfo(page).absolutePath()).absolutePath();
    EXPECT_EQ(common::manualPlaces(programFolder, "trelvane").first(), QFileInfo(page).absoluteFilePath());
}

} // namespace
