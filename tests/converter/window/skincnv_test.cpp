/*
 * Drives a real converter window with mouse and key events and compares what it shows, says and
 * writes against a small tree of files made afresh for each fixture test. A conversion takes two
 * steps in a fixed order: an import file is selected in the list, then a skin is clicked in the
 * folder tree, and that click runs the file, proposes a skin name and enables the save button.
 * Bitmaps are judged by grabbing their views and comparing pixels. Messages are collected through
 * a callback, so no dialog blocks a fixture test; one test without the fixture lets the real box
 * appear and closes it from a timer.
 */
#include "converter/window/skincnv.h"

#include "common/widgets/foldertree.h"
#include "converter/window/filelist.h"
#include "support/archives.h"
#include "support/foldertreeclicks.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

using converter::SkinCnv;

// The start colours of bitmap 0 and bitmap 1. Area that bitmap 0 gains by growing is red too, so
// the tests read a red or yellow pixel as one that no import line has painted.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// What a bitmap's view shows, pixel by pixel, at its whole size.
QImage shown(QWidget *view)
{
    // A grab renders the widget itself, so it also works for the hidden Pic2 and for the part of a
    // view that lies past the window's edge. The fixed format matters because two QImages of
    // different formats compare as unequal even when their pixels match.
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class SkinCnvTest : public ::testing::Test
{
protected:
    // The tree must be complete before openWindow, since the file list is expected to be filled as
    // soon as the window exists. A Z line reads as bitmap, source x and y, width, height, target x
    // and y: Z1,2,3,5,4,1,1 copies the 5 x 4 pixels at (2, 3) of the loaded picture to (1, 1) of
    // bitmap 1.
    void SetUp() override
    {
        root = dir.path();
        program = root + "/bin";
        skins = root + "/skins";
        out = root + "/out";

        // Bitmap 0 grows past its start size and past the window; bitmap 1 shrinks.
        writeFile(program + "/a.imp", "W0,300,400\r\nR2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n"
                                      "W1,40,30\r\nZ1,2,3,5,4,1,1\r\n");
        // The template of a.imp is the .skin file of the same base name. A save puts the names of
        // the two bitmaps in place of its fourth line, here "old", and the line after it tells a
        // replaced line from a cut-off file.
        writeFile(program + "/a.skin", "A1\r\nA2\r\nA3\r\nold\r\nA5\r\n");
        // Paints one more rectangle and leaves everything else as it finds it.
        writeFile(program + "/b.imp", "R2,extra.bmp\r\nZ0,0,0,5,5,20,0\r\n");
        writeFile(program + "/b.skin", "B1\r\nB2\r\nB3\r\nB4\r\n");
        // No template beside it.
        writeFile(program + "/c.imp", "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
        // Bitmap numbers run from 0 to 2, so R3 is the first one past the range and has to raise a
        // message.
        writeFile(program + "/d.imp", "R3,main.bmp\r\n");
        // Bitmap 0 as wide as the room under bitmap 1 and more.
        writeFile(program + "/e.imp", "W0,600,100\r\n");
        // Two entries the list must leave out: a file with another extension, and below it a
        // folder whose name does match *.imp.
        writeFile(program + "/notes.txt", "not an import file");
        QDir().mkpath(program + "/folder.imp");
        // The last argument varies the pattern, so a pixel tells whether it came from Alpha or
        // from Beta. The picture is larger than the 10 x 10 area the import files copy, so copying
        // too much would show.
        writePatternBmp(skins + "/Alpha/main.bmp", 20, 20, 1);
        writePatternBmp(skins + "/Beta/extra.bmp", 8, 8, 2);
        QDir().mkpath(out);
        openWindow();
    }

    // A window as the program starts it, with its controls found by their names.
    void openWindow()
    {
        // The new window is built before the old one is destroyed, and that destruction takes the
        // old controls with it. The pointers below must therefore be looked up again after each
        // call. The skins path is passed with a trailing slash, yet the tree reports its selection
        // without one.
        window = std::make_unique<SkinCnv>(program, skins + "/");
        // Set before any click can happen: without it a message opens a modal box that would hold
        // the test until someone pressed OK.
        window->setNotify([this](const QString &text) { messages << text; });
        window->show();

        dir1 = window->findChild<common::FolderTree *>("Dir1");
        file1 = window->findChild<converter::FileList *>("File1");
        destPath = window->findChild<QLineEdit *>("DestPath");
        skinName = window->findChild<QLineEdit *>("SkinName");
        btnSave = window->findChild<QPushButton *>("BtnSave");
        for (int i = 0; i < 3; ++i)
            pic[i] = window->findChild<QWidget *>(QStringLiteral("Pic%1").arg(i));
        // A fatal failure during SetUp keeps the test body from running, so the tests may use
        // these pointers unchecked.
        ASSERT_TRUE(dir1 && file1 && destPath && skinName && btnSave && pic[0] && pic[1]
                    && pic[2]);
    }

    QModelIndex entry(const QString &path) { return shownEntry(*dir1, path); }

    void clickFolder(const QString &path)
    {
        ASSERT_TRUE(clickEntry(*dir1, path)) << path.toStdString();
    }

    void selectImportFile(const QString &name)
    {
        // One exact match is demanded because the click below goes to the first item found.
        const auto items = file1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        // Item positions are relative to the viewport, so the click has to be sent there and not
        // to the list widget around it.
        QTest::mouseClick(file1->viewport(), Qt::LeftButton, {},
                          file1->visualItemRect(items.first()).center());
        ASSERT_EQ(file1->fileName(), name);
    }

    // The import file comes first because a folder click runs whatever is selected at that moment,
    // and without a selection it only produces a message.
    void convert(const QString &importFile, const QString &skin)
    {
        selectImportFile(importFile);
        clickFolder(skins + "/" + skin);
    }

    QStringList outFiles() const
    {
        // Hidden files are included so that a leftover temporary file would be noticed too.
        // Folders are not, which SaveThatFailsAtABitmapStaysQuietAndKeepsTheSkinFile relies on.
        // Sorting by name makes the result comparable with a fixed list.
        return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Declared ahead of the window because members are destroyed in reverse order: the window
    // closes before the folders it displays are deleted.
    QTemporaryDir dir;
    QString root, program, skins, out;
    QStringList messages;
    std::unique_ptr<SkinCnv> window;
    // Children of the window, which owns them; they dangle once the window is replaced.
    common::FolderTree *dir1 = nullptr;
    converter::FileList *file1 = nullptr;
    QLineEdit *destPath = nullptr;
    QLineEdit *skinName = nullptr;
    QPushButton *btnSave = nullptr;
    QWidget *pic[3] = {};
};

TEST_F(SkinCnvTest, StartsWithItsDefaults)
{
    EXPECT_EQ(window->objectName(), "skincnv");
    EXPECT_EQ(window->windowTitle(), "Quoril Pro Skin Converter  V1.0");
    EXPECT_FALSE(window->windowIcon().isNull());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->size(), QSize(727, 430));
    EXPECT_EQ(window->minimumSize(), QSize(727, 430));
    EXPECT_EQ(window->maximumSize(), QSize(727, 430));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(destPath->text(), program);
    EXPECT_EQ(skinName->text(), "");
    EXPECT_FALSE(btnSave->isEnabled());
    EXPECT_EQ(file1->path(), program);
    EXPECT_EQ(file1->pattern(), "*.imp");
    QStringList listed;
    for (int row = 0; row < file1->count(); ++row)
        listed << file1->item(row)->text();
    // Only files matching the pattern appear, in name order: notes.txt and the folder folder.imp
    // are missing.
    EXPECT_EQ(listed, QStringList({"a.imp", "b.imp", "c.imp", "d.imp", "e.imp"}));
    // -1 stands for no selection, the state in which a folder click asks for an import file.
    EXPECT_EQ(file1->listIndex(), -1);

    const QModelIndex opened = entry(skins);
    ASSERT_TRUE(opened.isValid());
    EXPECT_EQ(dir1->selectedPath(), skins);
    EXPECT_TRUE(dir1->isExpanded(opened));
    // Being expanded is not enough: the entry must also be scrolled to where the user can see it.
    EXPECT_TRUE(dir1->viewport()->rect().intersects(dir1->visualRect(opened)));

    // The window as the user sees it: red and yellow bitmaps, the source hidden.
    const QImage face = shown(window.get());
    // Pic0 is 275 x 348 at (166, 77), so its last pixel lies 274 to the right and 347 down. Pic1
    // is 275 x 116 at (447, 77), so offset 115 is its last row and offset 120 is already below it.
    EXPECT_EQ(face.pixel(166, 77), kRed);
    EXPECT_EQ(face.pixel(166 + 274, 77 + 347), kRed);
    EXPECT_EQ(face.pixel(447, 77), kYellow);
    EXPECT_EQ(face.pixel(447 + 274, 77 + 115), kYellow);
    EXPECT_NE(face.pixel(447 + 100, 77 + 120), kYellow);
    EXPECT_FALSE(pic[2]->isVisible());
    EXPECT_EQ(pic[2]->size(), QSize(101, 72));
    // The source view is hidden but can still be grabbed. Before any picture is loaded it is
    // filled with the palette's highlight colour.
    EXPECT_EQ(shown(pic[2]).pixel(50, 30),
              QApplication::palette().color(QPalette::Highlight).rgb());
}

// Installed, the program's folder belongs to root: saves start in the home folder
// there, and beside the program wherever the user may write (a build tree, a
// portable copy).
TEST_F(SkinCnvTest, SavePathStartsWhereTheUserMayWrite)
{
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    ASSERT_EQ(destPath->text(), program);

    // A folder that does not exist counts as one the user may not write in, so the path falls back
    // to home.
    program = root + "/gone";
    openWindow();
    EXPECT_EQ(destPath->text(), home);

    // Permission bits do not stop root from creating files, so the read-only half of the test
    // would fail there without saying anything about the converter.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder; run as a user to try a read-only one";
    program = root + "/bin";
    // Read and execute without write: the folder can still be listed and entered, as the five
    // import files below require, but nothing can be created in it.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    openWindow();
    EXPECT_EQ(destPath->text(), home);
    // The import files are still those of the program's folder.
    EXPECT_EQ(file1->path(), program);
    EXPECT_EQ(file1->count(), 5);
    // Write permission is given back so that the temporary folder can delete the files inside when
    // the test ends.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Tests the two helpers behind the initial save path without a window: one asks the file system
// about a folder, the other merely picks between two paths.
TEST(WritableFolderTest, IsAFolderTheUserMayCreateFilesIn)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/file", "x");
    EXPECT_TRUE(converter::isWritableFolder(dir.path()));
    EXPECT_FALSE(converter::isWritableFolder(dir.path() + "/file"));
    EXPECT_FALSE(converter::isWritableFolder(dir.path() + "/missing"));
    // The choice rests on the flag alone; the folder named here need not exist.
    EXPECT_EQ(converter::startingSavePath("/opt/t", true, "/home/u"), "/opt/t");
    EXPECT_EQ(converter::startingSavePath("/opt/t", false, "/home/u"), "/home/u");

    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder; run as a user to try a read-only one";
    const QString locked = dir.path() + "/locked";
    QDir().mkpath(locked);
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(converter::isWritableFolder(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(converter::isWritableFolder(locked)); // no way in to create a file
}

// Checks the layout against a table. Each rectangle is relative to the control's parent, so Dir1
// at (8, 15) inside Frame2 at (5, 171) appears at (13, 186) in the window; a position only means
// something together with the parent's name.
TEST_F(SkinCnvTest, ControlsSitWhereTheyAreDesigned)
{
    const struct
    {
        const char *name;
        const char *parent;
        QRect place;
        const char *caption;
    } controls[] = {
        {"Pic2", "skincnv", {451, 203, 101, 72}, ""},
        {"Frame1", "skincnv", {167, -1, 554, 73}, "Export"},
        {"Frame2", "skincnv", {5, 171, 156, 253}, "Skin directory"},
        {"Dir1", "Frame2", {8, 15, 142, 231}, ""},
        {"DestPath", "Frame1", {67, 15, 323, 22}, ""},
        {"BtnSave", "Frame1", {397, 15, 147, 49}, "Save as Quoril Skin"},
        {"SkinName", "Frame1", {66, 40, 325, 22}, ""},
        {"Label1", "Frame1", {11, 17, 55, 16}, "Save Path:"},
        {"Label2", "Frame1", {8, 44, 55, 16}, "Skin Name:"},
        {"Frame3", "skincnv", {5, -1, 156, 169}, "Import File"},
        {"File1", "Frame3", {10, 18, 136, 136}, ""},
        {"Pic0", "skincnv", {166, 77, 275, 348}, ""},
        {"Pic1", "skincnv", {447, 77, 275, 116}, ""},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        const auto *control = window->findChild<QWidget *>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(control->geometry(), c.place);
        // Stays empty for controls without a caption, which the table also lists as "".
        QString caption;
        if (const auto *frame = qobject_cast<const QGroupBox *>(control))
            caption = frame->title();
        else if (const auto *label = qobject_cast<const QLabel *>(control))
            caption = label->text();
        else if (const auto *button = qobject_cast<const QPushButton *>(control))
            caption = button->text();
        EXPECT_EQ(caption, c.caption);
        // Every caption is whole on screen, not cut off by its control.
        if (qobject_cast<const QLabel *>(control)) {
            // The text width depends on the font in use, so this can fail on a system with a wider
            // font although the geometry above still matches.
            EXPECT_LE(control->fontMetrics().horizontalAdvance(caption), control->width());
        }
    }
}

// Walks the focus chain twice from the tree, once with the save button disabled and once with it
// enabled.
TEST_F(SkinCnvTest, KeyboardStartsInTheFolderTreeAndTabsInDesignOrder)
{
    window->activateWindow();
    // Widgets receive focus only in an active window; before that, focusWidget may be null and the
    // key clicks would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), dir1);

    auto tabRound = [] {
        QList<QWidget *> visited;
        // Five steps suit both rounds. With four stops the fifth step is back at destPath; with
        // the button enabled there are five stops, and the last step returns to dir1.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        return visited;
    };
    // The disabled button is passed over.
    EXPECT_EQ(tabRound(), (QList<QWidget *>{destPath, skinName, file1, dir1, destPath}));

    convert("c.imp", "Alpha");
    // The first round ended at destPath, so focus is put back to give both rounds the same start.
    dir1->setFocus();
    EXPECT_EQ(tabRound(), (QList<QWidget *>{destPath, btnSave, skinName, file1, dir1}));
}

// The same refusal is checked in a fresh window and again after a successful run, because it must
// leave the name, the button and the bitmaps as they were in either state.
TEST_F(SkinCnvTest, FolderClickWithoutImportFileOnlyAsksForOne)
{
    skinName->setText("typed");
    const QImage startA = shown(pic[0]);
    const QImage startB = shown(pic[1]);

    clickFolder(skins + "/Alpha");
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
    EXPECT_FALSE(btnSave->isEnabled());
    EXPECT_EQ(skinName->text(), "typed");
    EXPECT_EQ(shown(pic[0]), startA);
    EXPECT_EQ(shown(pic[1]), startB);

    // Once enabled, the button stays enabled, and the bitmaps keep what the last
    // run built.
    convert("a.imp", "Alpha");
    const QImage builtA = shown(pic[0]);
    const QImage builtB = shown(pic[1]);
    // Without this difference the comparisons with builtA at the end could pass even if nothing
    // had ever been built.
    ASSERT_NE(builtA, startA);
    // Clears the selection, which brings back the state that a folder click refuses.
    file1->setListIndex(-1);
    skinName->setText("typed");
    messages.clear();
    clickFolder(skins + "/Beta");
    EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
    EXPECT_TRUE(btnSave->isEnabled());
    EXPECT_EQ(skinName->text(), "typed");
    EXPECT_EQ(shown(pic[0]), builtA);
    EXPECT_EQ(shown(pic[1]), builtB);
}

TEST_F(SkinCnvTest, FolderClickRunsTheSelectedImportFile)
{
    convert("a.imp", "Alpha");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_TRUE(btnSave->isEnabled());
    EXPECT_EQ(skinName->text(), "Alpha");

    // The views take the bitmaps' new sizes, even past the window's edge.
    ASSERT_EQ(pic[0]->size(), QSize(300, 400));
    ASSERT_EQ(pic[1]->size(), QSize(40, 30));
    EXPECT_EQ(pic[0]->pos(), QPoint(166, 77));
    EXPECT_EQ(pic[1]->pos(), QPoint(447, 77));

    const QImage a = shown(pic[0]);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(a.pixel(x, y), patternPixel(x, y, 1)) << x << "," << y;
    // The copied block covers columns 0 to 9, so column 10 is the first that must still be
    // background, although the source picture has pixels there.
    EXPECT_EQ(a.pixel(10, 0), kRed);
    EXPECT_EQ(a.pixel(299, 399), kRed); // gained area, below the window's edge

    const QImage b = shown(pic[1]);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(b.pixel(1 + x, 1 + y), patternPixel(2 + x, 3 + y, 1)) << x << "," << y;
    // The block starts at (1, 1), so the corner keeps its yellow.
    EXPECT_EQ(b.pixel(0, 0), kYellow);
    EXPECT_EQ(b.pixel(39, 29), kYellow);

    // The window shows them in place, and nothing of bitmap 1's old area is left.
    const QImage face = shown(window.get());
    EXPECT_EQ(face.pixel(166 + 3, 77 + 4), patternPixel(3, 4, 1));
    // Pixel (2, 2) of bitmap 1 is one step right and down from the block's start, so it shows
    // source pixel (2 + 1, 3 + 1), which is (3, 4).
    EXPECT_EQ(face.pixel(447 + 2, 77 + 2), patternPixel(3, 4, 1));
    // (100, 100) lay inside the old 275 x 116 area but is outside the new 40 x 30.
    EXPECT_NE(face.pixel(447 + 100, 77 + 100), kYellow);
}

// The keyboard has to reach the same conversion as the mouse. (9, 9) is the last pixel of the
// copied 10 x 10 block, so finding it painted shows that the import ran.
TEST_F(SkinCnvTest, EnterOnTheSelectedFolderConvertsItToo)
{
    selectImportFile("a.imp");
    const QModelIndex alpha = entry(skins + "/Alpha");
    ASSERT_TRUE(alpha.isValid());
    dir1->setCurrentIndex(alpha);
    QTest::keyClick(dir1, Qt::Key_Return);
    EXPECT_EQ(skinName->text(), "Alpha");
    EXPECT_TRUE(btnSave->isEnabled());
    EXPECT_EQ(shown(pic[0]).pixel(9, 9), patternPixel(9, 9, 1));
}

TEST_F(SkinCnvTest, PackedSkinIsNamedWithoutItsExtensionAndConvertsLikeItsFolder)
{
    // The archive entry has a folder prefix with a backslash and an upper-case name, while the
    // import file asks for main.bmp. Equal results show that neither keeps the picture from being
    // found.
    writeZip(skins + "/Alpha Packed.WSZ",
             {{"Alpha\\MAIN.BMP", readFile(skins + "/Alpha/main.bmp")}});
    convert("a.imp", "Alpha");
    const QImage fromFolder0 = shown(pic[0]), fromFolder1 = shown(pic[1]);

    // A fresh window, so that the packed skin starts from the same bitmaps.
    openWindow();
    convert("a.imp", "Alpha Packed.WSZ");
    EXPECT_EQ(skinName->text(), "Alpha Packed");
    EXPECT_EQ(shown(pic[0]), fromFolder0);
    EXPECT_EQ(shown(pic[1]), fromFolder1);
    EXPECT_TRUE(messages.isEmpty());
}

// `trelvane SKIN`: the skin is clicked once an import file is selected; until
// then the window asks for one, as any folder click without one does.
TEST_F(SkinCnvTest, SkinNamedAtStartIsClickedOnceAnImportFileIsSelected)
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
        // Each case needs a window that has neither a selection nor a pending skin.
        openWindow();
        // The list belongs to the fixture and outlives the window, so messages of the previous
        // case are dropped here.
        messages.clear();
        const QImage startA = shown(pic[0]);
        if (c.selectedBefore)
            selectImportFile("a.imp");
        window->openSkin(skins + "/" + c.skin);
        EXPECT_EQ(dir1->selectedPath(), skins + "/" + c.skin);
        if (!c.selectedBefore) {
            EXPECT_EQ(messages, QStringList({"Please select an import file!"}));
            EXPECT_FALSE(btnSave->isEnabled());
            EXPECT_EQ(skinName->text(), "");
            EXPECT_EQ(shown(pic[0]), startA);
            messages.clear();
            selectImportFile("a.imp");
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_TRUE(btnSave->isEnabled());
        EXPECT_EQ(skinName->text(), c.name);
        EXPECT_EQ(shown(pic[0]).pixel(9, 9), patternPixel(9, 9, 1));

        // Clicked once: choosing another import file later runs nothing.
        skinName->setText("typed");
        // The pending skin was used up by the first selection. A second run would have replaced
        // "typed" with the skin's name.
        selectImportFile("b.imp");
        EXPECT_EQ(skinName->text(), "typed");
    }
}

// A folder click cancels the skin waiting from openSkin, even when that click itself can only ask
// for an import file. Hence two messages, one from each, and no run when a.imp is selected at
// last.
TEST_F(SkinCnvTest, SkinNamedAtStartGivesWayToTheUsersOwnClick)
{
    window->openSkin(skins + "/Alpha");
    clickFolder(skins + "/Beta");
    EXPECT_EQ(messages, QStringList({"Please select an import file!",
                                     "Please select an import file!"}));
    selectImportFile("a.imp");
    EXPECT_EQ(skinName->text(), "");
    EXPECT_FALSE(btnSave->isEnabled());
}

// Bitmaps carry over from run to run. b.imp has no W line, so the 300 x 400 size stays, and its 5
// x 5 block lands at x = 20 beside the 10 x 10 block of the first run.
TEST_F(SkinCnvTest, SecondFolderClickBuildsOnTheFirst)
{
    convert("a.imp", "Alpha");
    const QImage firstB = shown(pic[1]);

    // The import file in use is the one selected at the click.
    convert("b.imp", "Beta");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(skinName->text(), "Beta");
    ASSERT_EQ(pic[0]->size(), QSize(300, 400));
    const QImage a = shown(pic[0]);
    EXPECT_EQ(a.pixel(0, 0), patternPixel(0, 0, 1));
    EXPECT_EQ(a.pixel(9, 9), patternPixel(9, 9, 1));
    EXPECT_EQ(a.pixel(20, 0), patternPixel(0, 0, 2));
    EXPECT_EQ(a.pixel(24, 4), patternPixel(4, 4, 2));
    // Beta's block covers columns 20 to 24, so column 25 is red again.
    EXPECT_EQ(a.pixel(25, 0), kRed);
    EXPECT_EQ(shown(pic[1]), firstB);
}

// Bitmap 0 now reaches from x = 166 to 765 and overlaps bitmap 1, which starts at 447. In the
// overlap the window must show yellow, and just left of it red.
TEST_F(SkinCnvTest, GrownBitmapZeroLiesUnderBitmapOne)
{
    convert("e.imp", "Alpha");
    ASSERT_EQ(pic[0]->size(), QSize(600, 100));
    const QImage face = shown(window.get());
    EXPECT_EQ(face.pixel(447 + 10, 77 + 10), kYellow);
    EXPECT_EQ(face.pixel(447 - 10, 77 + 10), kRed);
    // The same spot in bitmap 0's own coordinates: 447 - 166 + 10 = 291. Its view still holds red
    // there, so the bitmap is covered and not cut.
    EXPECT_EQ(shown(pic[0]).pixel(447 - 166 + 10, 10), kRed);
}

// Conversion and template may come from different import files: the bitmaps are those a.imp built,
// while the .skin text comes from the b.skin beside the file selected later.
TEST_F(SkinCnvTest, SaveWritesTheSkinAndSaysSo)
{
    convert("a.imp", "Alpha");
    // Selecting the text first makes the typed path replace the old one instead of being inserted
    // into it.
    destPath->selectAll();
    QTest::keyClicks(destPath, out);
    skinName->selectAll();
    QTest::keyClicks(skinName, "My Skin");
    // The template is the one of the import file selected at the save.
    selectImportFile("b.imp");
    QTest::mouseClick(btnSave, Qt::LeftButton);

    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
    EXPECT_EQ(outFiles(), QStringList({"My Skin.skin", "My Skin_a.bmp", "My Skin_b.bmp"}));
    // B4, the fourth line, has given way to the two bitmap names; the lines before it are copied
    // as they are.
    EXPECT_EQ(readFile(out + "/My Skin.skin"), "B1\r\nB2\r\nB3\r\nMy Skin_a.bmp,My Skin_b.bmp\r\n");
    EXPECT_EQ(QImage(out + "/My Skin_a.bmp").convertToFormat(QImage::Format_RGB32),
              shown(pic[0]));
    EXPECT_EQ(QImage(out + "/My Skin_b.bmp").convertToFormat(QImage::Format_RGB32),
              shown(pic[1]));
    EXPECT_EQ(destPath->text(), out);
}

// c.imp has no .skin file beside it. The save then ends without writing even the bitmaps, and
// without a message, leaving all fields as they were.
TEST_F(SkinCnvTest, SaveWithoutTemplateWritesAndShowsNothing)
{
    convert("c.imp", "Alpha");
    destPath->setText(out);
    const QImage a = shown(pic[0]);
    QTest::mouseClick(btnSave, Qt::LeftButton);

    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_EQ(destPath->text(), out);
    EXPECT_EQ(skinName->text(), "Alpha");
    EXPECT_TRUE(btnSave->isEnabled());
    EXPECT_EQ(shown(pic[0]), a);
}

// The .skin file is written before the bitmaps, so it remains when the first bitmap fails. The
// second bitmap is not attempted, and "Skin saved!" does not appear.
TEST_F(SkinCnvTest, SaveThatFailsAtABitmapStaysQuietAndKeepsTheSkinFile)
{
    convert("a.imp", "Alpha");
    destPath->setText(out);
    QDir(out).mkdir("Alpha_a.bmp"); // a folder where the first bitmap should go
    QTest::mouseClick(btnSave, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(outFiles(), QStringList({"Alpha.skin"}));
    EXPECT_TRUE(readFile(out + "/Alpha.skin").contains("Alpha_a.bmp,Alpha_b.bmp"));
}

// The list still shows a file deleted after it was filled. The name is proposed even though the
// read fails, while the bitmaps keep their start state.
TEST_F(SkinCnvTest, ImportFileGoneSinceListedIsNamedToTheUser)
{
    const QImage startA = shown(pic[0]);
    selectImportFile("a.imp");
    ASSERT_TRUE(QFile::remove(program + "/a.imp"));
    clickFolder(skins + "/Alpha");
    EXPECT_EQ(messages, QStringList({"Cannot read the import file a.imp!"}));
    EXPECT_EQ(skinName->text(), "Alpha");
    EXPECT_EQ(shown(pic[0]), startA);
}

TEST_F(SkinCnvTest, MessagesOfTheImportReachTheUser)
{
    convert("d.imp", "Alpha");
    EXPECT_EQ(messages, QStringList({"Invalid bitmap number (Must be 0 to 2)!"}));
}

TEST_F(SkinCnvTest, ClickOnTheRootProposesAnEmptyName)
{
    selectImportFile("c.imp");
    skinName->setText("typed");
    // Called directly with a path that ends in its separator, so no text is left after it. The
    // button is enabled all the same.
    window->Dir1_Click(QDir::rootPath());
    EXPECT_EQ(skinName->text(), "");
    EXPECT_TRUE(btnSave->isEnabled());
}

// Uses a bare window without setNotify, so the message takes the default route through a real
// dialog. The folder is empty, so no import file can be selected and the click has to ask for one.
TEST(SkinCnvMessageTest, ShowsAModalBoxTitledTrelvaneWithOneOk)
{
    QTemporaryDir dir;
    SkinCnv window(dir.path(), dir.path());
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
        // The timer may fire before the box is up; the next tick tries again.
        if (!box)
            return;
        ++boxes;
        // Read before the click below, which ends the dialog.
        seen = {box->windowTitle(), box->text(), box->isModal(), box->standardButtons(),
                int(box->buttons().size())};
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    // Returns only after the timer has closed the box, so the values can be checked right
    // afterwards. Any further box would be closed and counted as well, which the check for exactly
    // one would catch.
    window.Dir1_Click(dir.path());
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
TEST_F(SkinCnvTest, FolderClickProposesTheTextAfterTheLastSeparator)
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
    // The archives and the folder must really exist, because the extension is dropped only from a
    // file: Chrome.wsz becomes "Chrome", but the folder Folder.wsz keeps its full name. Only the
    // last extension goes, in either letter case.
    writeZip(skins + "/Chrome.wsz", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    writeZip(skins + "/Old.Style.ZIP", {{"main.bmp", readFile(skins + "/Alpha/main.bmp")}});
    QDir().mkpath(skins + "/Folder.wsz");
    selectImportFile("c.imp");
    for (const auto &c : cases) {
        // Reset for each case, so that an expected empty name proves the field was cleared and not
        // merely left alone.
        skinName->setText("typed");
        window->Dir1_Click(QString::fromUtf8(c.path).replace("@", skins));
        EXPECT_EQ(skinName->text(), QString::fromUtf8(c.name)) << c.path;
    }
}

} // namespace
