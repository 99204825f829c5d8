#include "common/widgets/foldertree.h"
#include "support/fixtures.h"
#include "support/foldertreeclicks.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class FolderTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *folder : {"skins/Chrome", "skins/Blue Steel", "skins/Ünïcode", "other"})
            QDir().mkpath(dir.path() + "/" + folder);
        tree.resize(300, 400);
        tree.show();
    }

    QTemporaryDir dir;
    common::FolderTree tree;
};

TEST_F(FolderTreeTest, OpensOnTheFolderWithItSelected)
{
    const QString skins = dir.path() + "/skins";
    tree.setCurrentFolder(skins + "/");
    const QModelIndex index = shownEntry(tree, skins);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(tree.selectedPath(), skins);
    EXPECT_TRUE(tree.isExpanded(index));
    EXPECT_EQ(tree.model()->rowCount(index), 3);
}

TEST_F(FolderTreeTest, ClickAndEnterReportTheEntrysFullPath)
{
    const QString skins = dir.path() + "/skins";
    tree.setCurrentFolder(skins);
    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    ASSERT_TRUE(clickEntry(tree, skins + "/Chrome"));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), skins + "/Chrome");
    EXPECT_EQ(tree.selectedPath(), skins + "/Chrome");

    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), skins + "/Chrome");
}

// A click is the user's, on an entry they saw. A press on a tree that has drawn
// no entries yet lands on none, though the entries made for it come under the
// pointer: on a tree that makes them with the press, or made them and has not
// drawn them. Nothing comes of holding the button and moving it either, nor of
// a double click. Once the entries are drawn, the same press clicks.
TEST_F(FolderTreeTest, APressBeforeTheEntriesAreDrawnClicksNothing)
{
    const QString skins = dir.path() + "/skins";
    const QString chrome = skins + "/Chrome";
    // Enough skins for the folder to open at the top whatever comes below it in
    // the system's temporary folder, where other programs' folders come and go.
    for (int i = 0; i < 30; ++i)
        QDir().mkpath(skins + QStringLiteral("/skin %1").arg(i));
    // Where Chrome comes in a tree of this size opened on the skins, as a twin
    // shows it.
    common::FolderTree twin;
    twin.resize(300, 400);
    twin.show();
    twin.setCurrentFolder(skins);
    const QPersistentModelIndex twinChrome = shownEntry(twin, chrome);
    ASSERT_TRUE(twinChrome.isValid());
    const QPoint at = visiblePart(twin, twinChrome).center();
    const QPoint beside = visiblePart(twin, twin.indexOf(skins + "/Blue Steel")).center();

    const struct
    {
        const char *name;
        bool made; // the entries made before the press
        std::function<void(common::FolderTree &)> press;
    } cases[] = {
        {"a click, the entries made with it", false,
         [&](common::FolderTree &tree) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at); }},
        {"a click, the entries made and not drawn", true,
         [&](common::FolderTree &tree) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at); }},
        {"held and moved onto another entry", false,
         [&](common::FolderTree &tree) {
             QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
             QTest::mouseMove(tree.viewport(), beside);
             QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, beside);
         }},
        {"a double click", false,
         [&](common::FolderTree &tree) { QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        common::FolderTree fresh;
        fresh.resize(300, 400);
        fresh.setCurrentFolder(skins);
        // Shown, with no event handled since: nothing is drawn.
        fresh.show();
        if (c.made) {
            ASSERT_TRUE(fresh.indexOf(skins).isValid());
        }
        QSignalSpy clicked(&fresh, &common::FolderTree::folderClicked);
        c.press(fresh);
        EXPECT_EQ(clicked.count(), 0);
        // The entry did come under the pointer, and is not taken.
        EXPECT_EQ(QPersistentModelIndex(fresh.indexAt(at)), QPersistentModelIndex(fresh.indexOf(chrome)));
        EXPECT_EQ(fresh.selectedPath(), skins);

        ASSERT_TRUE(drawn(fresh.viewport()));
        QTest::mouseClick(fresh.viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked.at(0).at(0).toString(), chrome);
    }
}

// Entries listed while the button is held move the pressed one away from the
// pointer: the release lands on another entry, and clicks none.
TEST_F(FolderTreeTest, EntriesListedUnderAHeldButtonClickNothing)
{
    const QString skins = dir.path() + "/skins";
    QDir().mkpath(skins + "/Blue Steel/inner");
    QDir().mkpath(skins + "/Blue Steel/inner 2");
    tree.setCurrentFolder(skins);
    const QPersistentModelIndex chrome = shownEntry(tree, skins + "/Chrome");
    ASSERT_TRUE(chrome.isValid());
    const QPoint at = visiblePart(tree, chrome).center();
    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
    // Blue Steel lies right above: its listing comes in above the entry pressed.
    const QModelIndex blueSteel = tree.indexOf(skins + "/Blue Steel");
    ASSERT_LT(tree.visualRect(blueSteel).top(), tree.visualRect(chrome).top());
    tree.expand(blueSteel);
    ASSERT_NE(QPersistentModelIndex(tree.indexAt(at)), chrome);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicked.count(), 0);
}

// Enter clicks the selected entry once the tree has drawn it, and once for a
// key held down: the repeats of a key pressed elsewhere (a console's Enter that
// started the program) click nothing.
TEST_F(FolderTreeTest, EnterClicksOnceForAKeyHeldDown)
{
    const QString skins = dir.path() + "/skins";
    const auto enter = [](common::FolderTree &tree, bool repeated) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
        QApplication::sendEvent(&tree, &press);
    };
    common::FolderTree fresh;
    fresh.resize(300, 400);
    fresh.setCurrentFolder(skins);
    fresh.show();
    QSignalSpy clicked(&fresh, &common::FolderTree::folderClicked);
    enter(fresh, false);
    EXPECT_EQ(clicked.count(), 0) << "before the entries were drawn";
    ASSERT_TRUE(drawn(fresh.viewport()));
    for (int i = 0; i < 3; ++i)
        enter(fresh, true);
    EXPECT_EQ(clicked.count(), 0) << "a key held since before";
    enter(fresh, false);
    for (int i = 0; i < 3; ++i)
        enter(fresh, true);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), skins);
}

// Keys that move the selection report the entry reached, as it is then selected;
// Enter reports a click instead, and a key that moves nothing reports nothing.
TEST_F(FolderTreeTest, KeyboardMovesReportTheEntryReached)
{
    const QString skins = dir.path() + "/skins";
    writeFile(skins + "/Packed.wsz", "PK");
    tree.setCurrentFolder(skins);
    // The user sees the tree before typing (Enter clicks nothing before).
    ASSERT_TRUE(drawn(tree.viewport()));
    QSignalSpy reached(&tree, &common::FolderTree::folderReachedByKeyboard);
    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    const auto key = [&](Qt::Key key) { return [this, key] { QTest::keyClick(&tree, key); }; };
    const struct
    {
        const char *name;
        std::function<void()> press;
        QString selected;  // afterwards
        bool reached, clicked; // whether it is reported, as reached or as clicked
    } steps[] = {
        {"down into the opened folder", key(Qt::Key_Down), skins + "/Blue Steel", true, false},
        // The next name down that starts so (the search goes on through the
        // whole tree, where the system's temporary folder holds anything).
        {"the first letter of a name", [&] { QTest::keyClicks(&tree, "c"); }, skins + "/Chrome", true, false},
        {"right on a folder without folders", key(Qt::Key_Right), skins + "/Chrome", false, false},
        {"down to a name that is not ASCII", key(Qt::Key_Down), skins + "/Ünïcode", true, false},
        {"down to an archive", key(Qt::Key_Down), skins + "/Packed.wsz", true, false},
        {"left, to the folder above", key(Qt::Key_Left), skins, true, false},
        {"enter", key(Qt::Key_Return), skins, false, true},
        {"up, to the folder before", key(Qt::Key_Up), dir.path() + "/other", true, false},
        {"home", key(Qt::Key_Home), tree.pathAt(tree.model()->index(0, 0)), true, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        reached.clear();
        clicked.clear();
        step.press();
        EXPECT_EQ(tree.selectedPath(), step.selected);
        ASSERT_EQ(reached.size(), step.reached ? 1 : 0);
        if (step.reached) {
            EXPECT_EQ(reached.at(0).at(0).toString(), step.selected);
        }
        ASSERT_EQ(clicked.size(), step.clicked ? 1 : 0);
        if (step.clicked) {
            EXPECT_EQ(clicked.at(0).at(0).toString(), step.selected);
        }
    }
}

TEST_F(FolderTreeTest, ListsFoldersAndSkinArchivesOnlyFoldersFirstNumbersByValue)
{
    for (const char *name : {"readme.txt", "Packed.WSZ", "old.zip", "main.bmp", ".hidden.wsz", "Tarred.tar",
                             "Gzipped.TGZ", "Tarred.tar.gz", "notes.gz", "tar"}) {
        QFile file(dir.path() + "/skins/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const char *folder : {"skin 10", "skin 9", ".config"})
        QDir().mkpath(dir.path() + "/skins/" + folder);
    tree.setCurrentFolder(dir.path() + "/skins");
    const QModelIndex skins = tree.indexOf(dir.path() + "/skins");
    QStringList names;
    for (int row = 0; row < tree.model()->rowCount(skins); ++row)
        names << tree.model()->index(row, 0, skins).data().toString();
    // Every archive the reader opens, by skinArchiveEndings().
    EXPECT_EQ(names, QStringList({"Blue Steel", "Chrome", "skin 9", "skin 10", "Ünïcode",
                                  "Gzipped.TGZ", "old.zip", "Packed.WSZ", "Tarred.tar", "Tarred.tar.gz"}));

    // A click on an archive is a click on a skin at the archive's path.
    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    ASSERT_TRUE(clickEntry(tree, dir.path() + "/skins/Packed.WSZ"));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), dir.path() + "/skins/Packed.WSZ");
    // Archives carry their own icon, unlike folders.
    const QModelIndex packed = tree.indexOf(dir.path() + "/skins/Packed.WSZ");
    EXPECT_NE(packed.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              tree.indexOf(dir.path() + "/skins/Chrome").data(Qt::DecorationRole).value<QIcon>().cacheKey());
}

// Opened on a skin, the tree shows the skins beside it, those before it as well
// as those after it, at the first, a middle and the last place of its folder.
TEST_F(FolderTreeTest, OpensOnASkinAmongTheSkinsBesideIt)
{
    const QString many = dir.path() + "/many";
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("skin %1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &name : names)
        QDir().mkpath(many + "/" + name);
    for (const char *name : {"packed 1.wsz", "packed 2.wsz"}) {
        writeFile(many + "/" + name, "PK");
        names << name;
    }
    tree.resize(136, 306);
    const auto inSight = [&](const QModelIndex &index) {
        const QRect rect = tree.visualRect(index);
        return rect.isValid() && rect.top() >= 0 && rect.bottom() < tree.viewport()->height();
    };
    // Rows of the folder wholly in sight on either side of the entry.
    constexpr int kBeside = 4;
    for (const int row : {0, 1, 15, 29, 30, 31}) {
        const QString path = many + "/" + names[row];
        SCOPED_TRACE(path.toStdString());
        tree.setCurrentFolder(path);
        ASSERT_EQ(tree.selectedPath(), path);
        const QModelIndex folder = tree.indexOf(many);
        const QModelIndex entry = tree.indexOf(path);
        EXPECT_FALSE(tree.isExpanded(entry));
        ASSERT_TRUE(inSight(entry));
        for (int other = std::max(0, row - kBeside); other <= std::min(31, row + kBeside); ++other)
            EXPECT_TRUE(inSight(tree.model()->index(other, 0, folder))) << names[other].toStdString();
        // Near the top of its folder, the folder itself is in sight at the top.
        if (row < kBeside) {
            EXPECT_EQ(tree.visualRect(folder).top(), 0);
        }
    }
    // A folder that holds folders still opens at the top, with them below it.
    tree.setCurrentFolder(many);
    EXPECT_EQ(tree.visualRect(tree.indexOf(many)).top(), 0);
    EXPECT_TRUE(inSight(tree.model()->index(0, 0, tree.indexOf(many))));
}

// A tree made hidden (as a window builds it) opens what it was asked to once it
// is first drawn, by itself, in the order asked; asked anything before, it
// answers with the folders opened.
TEST_F(FolderTreeTest, AHiddenTreeOpensTheFoldersAskedOnceDrawn)
{
    QDir().mkpath(dir.path() + "/other/deep");
    const QString chrome = dir.path() + "/skins/Chrome";
    const struct
    {
        const char *name;
        bool askFirst; // the selection asked for while the tree is still hidden
    } cases[] = {{"left alone until drawn", false}, {"asked while hidden", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        common::FolderTree hidden;
        hidden.resize(300, 400);
        hidden.setCurrentFolder(dir.path() + "/other");
        hidden.setCurrentFolder(chrome);
        if (c.askFirst) {
            EXPECT_EQ(hidden.selectedPath(), chrome);
        }
        hidden.show();
        // The view's own state, which asks the tree nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.currentIndex().isValid(); }));
        EXPECT_EQ(hidden.pathAt(hidden.currentIndex()), chrome);
        EXPECT_TRUE(hidden.isExpanded(hidden.indexOf(dir.path() + "/other")));
        EXPECT_TRUE(hidden.isExpanded(hidden.indexOf(dir.path() + "/skins")));
        EXPECT_FALSE(hidden.isExpanded(hidden.indexOf(chrome)));
        EXPECT_TRUE(hidden.viewport()->rect().intersects(hidden.visualRect(hidden.currentIndex())));
    }
}

TEST_F(FolderTreeTest, OpensAFolderBelowAHiddenOne)
{
    const QString skins = dir.path() + "/home/.wine/drive_c/Skins";
    QDir().mkpath(skins + "/Chrome");
    tree.setCurrentFolder(skins);
    ASSERT_TRUE(shownEntry(tree, skins + "/Chrome").isValid());
    EXPECT_EQ(tree.selectedPath(), skins);
}

// Open folders follow the disk; entries that stay keep their state (open, selected).
TEST_F(FolderTreeTest, OpenFoldersFollowWhatComesAndGoes)
{
    const QString skins = dir.path() + "/skins";
    tree.setCurrentFolder(skins);
    ASSERT_TRUE(clickEntry(tree, skins + "/Chrome"));
    const QModelIndex opened = tree.indexOf(skins);
    writeFile(skins + "/New.wsz", "PK");
    ASSERT_TRUE(QDir(skins + "/Blue Steel").removeRecursively());
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < tree.model()->rowCount(opened); ++row)
            names << tree.model()->index(row, 0, opened).data().toString();
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QStringList({"Chrome", "Ünïcode", "New.wsz"}); }))
        << listed().join(", ").toStdString();
    EXPECT_EQ(tree.selectedPath(), skins + "/Chrome");
    EXPECT_TRUE(tree.isExpanded(opened));
}

// A new listing of a folder whose entries came and went between and around the
// ones that stay: the listing in order, and the entries that stay keep their
// rows, open and selected.
TEST_F(FolderTreeTest, AListingWithEntriesComeAndGoneAroundThoseThatStay)
{
    const QString mixed = dir.path() + "/mixed";
    for (const char *name : {"b", "d", "f", "h", "j"})
        QDir().mkpath(mixed + "/" + name);
    QDir().mkpath(mixed + "/f/inner");
    tree.setCurrentFolder(mixed + "/f");
    const QPersistentModelIndex kept = tree.indexOf(mixed + "/f");
    const QPersistentModelIndex alsoKept = tree.indexOf(mixed + "/j");
    ASSERT_TRUE(kept.isValid() && alsoKept.isValid());
    for (const char *name : {"a", "c", "e", "g", "i", "k", "l"})
        QDir().mkpath(mixed + "/" + name);
    for (const char *name : {"b", "h"})
        ASSERT_TRUE(QDir(mixed + "/" + name).removeRecursively());
    const QModelIndex folder = tree.indexOf(mixed);
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < tree.model()->rowCount(folder); ++row)
            names << tree.model()->index(row, 0, folder).data().toString();
        return names;
    };
    const QStringList wanted = {"a", "c", "d", "e", "f", "g", "i", "j", "k", "l"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == wanted; })) << listed().join(", ").toStdString();
    ASSERT_TRUE(kept.isValid() && alsoKept.isValid());
    EXPECT_EQ(tree.pathAt(kept), mixed + "/f");
    EXPECT_EQ(kept.row(), 4);
    EXPECT_EQ(tree.pathAt(alsoKept), mixed + "/j");
    EXPECT_EQ(alsoKept.row(), 7);
    EXPECT_TRUE(tree.isExpanded(kept));
    EXPECT_EQ(tree.selectedPath(), mixed + "/f");
}

TEST_F(FolderTreeTest, ANameCutByTheEdgeShowsWholeAsATooltip)
{
    const QString skins = dir.path() + "/skins";
    const QString longName = "A skin whose name is far too long for the tree.wsz";
    writeFile(skins + "/" + longName, "PK");
    // Wide enough for the short names below the skins folder to show whole.
    tree.resize(200, 231);
    tree.setCurrentFolder(skins);
    const auto tipAt = [&](const QString &path) {
        const QModelIndex index = shownEntry(tree, path);
        EXPECT_TRUE(index.isValid()) << path.toStdString();
        const QPoint at = visiblePart(tree, index).center();
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(skins + "/Chrome"), "");
    EXPECT_EQ(tipAt(skins + "/" + longName), longName);
}

// What the user does to a narrow tree opened nine folders deep, and what a folder
// changing above the opened one does to the view afterwards.
class FolderTreeScrollTest : public FolderTreeTest
{
protected:
    void SetUp() override
    {
        skins = dir.path() + "/home/user/.wine/drive_c/Program Files/Winamp/Skins";
        for (const char *skin : {"Blue Steel", "Chrome", "Ironbark", "Zinc"})
            QDir().mkpath(skins + "/" + skin);
        writeFile(skins + "/base-2.91.wsz", "PK");
        // Enough folders around the path for the tree to scroll either way, of the
        // test's own: the system's temporary folder above may hold anything.
        for (int i = 0; i < 20; ++i) {
            QDir().mkpath(dir.path() + QStringLiteral("/home/folder %1").arg(i));
            QDir().mkpath(dir.path() + QStringLiteral("/var/folder %1").arg(i));
        }
        tree.expand(tree.indexOf(dir.path() + "/var"));
        tree.resize(142, 231);
        tree.show();
        tree.setCurrentFolder(skins);
        ASSERT_TRUE(shownEntry(tree, skins).isValid());
    }

    // Where an entry shows. Its width is left out: the column is as wide as the
    // widest name in the open folders, and other programs change those in the
    // system's temporary folder above.
    QPoint placeOf(const QModelIndex &index) const { return tree.visualRect(index).topLeft(); }

    int sideways() const { return tree.horizontalScrollBar()->value(); }
    int upDown() const { return tree.verticalScrollBar()->value(); }

    // A folder appears above the opened one, in an ancestor the tree shows open,
    // or goes again.
    void changeAbove(bool appear = true)
    {
        const QModelIndex home = tree.indexOf(dir.path() + "/home");
        const int rows = tree.model()->rowCount(home);
        const QString folder = dir.path() + "/home/0 new";
        ASSERT_TRUE(appear ? QDir().mkpath(folder) : QDir(folder).removeRecursively());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tree.model()->rowCount(home) == rows + (appear ? 1 : -1); }));
    }

    QString skins;
};

// Opened on an entry, the tree stays at its left edge, where every name in
// sight begins, as long as the entry's name (or, opened, those of the entries
// below it) begins in sight from there: in a tree wide enough for these
// folders, at any depth. In the narrow one, the skins lie too deep for that, and
// the tree scrolls no further than their names need to begin in sight.
TEST_F(FolderTreeScrollTest, OpensAtTheLeftEdgeWhenThatShowsTheEntry)
{
    common::FolderTree wide;
    wide.resize(600, 231);
    wide.show();
    for (const QString &path : {skins, skins + "/Chrome", dir.path() + "/home", dir.path() + "/var/folder 3"}) {
        SCOPED_TRACE(path.toStdString());
        wide.setCurrentFolder(path);
        ASSERT_TRUE(shownEntry(wide, path).isValid());
        EXPECT_EQ(wide.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(wide.selectedPath(), path);
    }

    tree.setCurrentFolder(skins);
    ASSERT_GT(sideways(), 0);
    const int width = tree.viewport()->width();
    for (const QString &path : {skins + "/Chrome", skins + "/base-2.91.wsz"}) {
        SCOPED_TRACE(path.toStdString());
        const QRect name = tree.visualRect(tree.indexOf(path));
        EXPECT_GE(name.left(), 0);
        // The icon and the first letters in sight, and the tree scrolled no
        // further: the names begin in its right half.
        EXPECT_LE(name.left() + 40, width);
        EXPECT_GE(name.left(), width / 2);
    }
}

TEST_F(FolderTreeScrollTest, UntilTheUserActsTheOpenedFolderStaysInView)
{
    const QPoint before = placeOf(tree.indexOf(skins));
    EXPECT_EQ(before.y(), 0);
    changeAbove();
    EXPECT_EQ(placeOf(tree.indexOf(skins)), before);
    EXPECT_EQ(tree.selectedPath(), skins);
}

TEST_F(FolderTreeScrollTest, AClickAtAnyDepthLeavesTheNameReadableAndTheTreeStill)
{
    // From the tree's root down to a skin inside the opened folder.
    QStringList paths = {skins + "/base-2.91.wsz", skins + "/Chrome", skins};
    for (QString up = skins; up != dir.path(); up = QFileInfo(up).path())
        paths << QFileInfo(up).path();
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Rows move when a folder appears above: the entry is followed.
        const QPersistentModelIndex index = shownEntry(tree, path);
        ASSERT_TRUE(index.isValid());
        const int left = sideways(), top = upDown();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, visiblePart(tree, index).center());
        EXPECT_EQ(tree.selectedPath(), path);
        EXPECT_EQ(sideways(), left);
        EXPECT_EQ(upDown(), top);
        // The icon and the first letters of the name are in sight.
        const QRect clicked = tree.visualRect(index);
        EXPECT_GE(clicked.left(), 0);
        EXPECT_LE(clicked.left() + 40, tree.viewport()->width());
        for (const bool appear : {true, false}) {
            SCOPED_TRACE(appear ? "a folder appears above" : "a folder above goes");
            changeAbove(appear);
            EXPECT_EQ(placeOf(index), clicked.topLeft());
            EXPECT_EQ(sideways(), left);
        }
    }
}

TEST_F(FolderTreeScrollTest, ScrollingByHandIsKeptWhenAFolderAboveChanges)
{
    struct Case
    {
        const char *name;
        std::function<void()> scroll;
    };
    const Case cases[] = {
        {"wheel", [&] {
             const QPoint at = tree.viewport()->rect().center();
             QWheelEvent wheel(at, tree.viewport()->mapToGlobal(at), {}, QPoint(0, 120),
                               Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(tree.viewport(), &wheel);
         }},
        {"scroll-bar drag", [&] {
             QScrollBar *bar = tree.verticalScrollBar();
             QStyleOptionSlider option;
             option.initFrom(bar);
             option.orientation = bar->orientation();
             option.minimum = bar->minimum();
             option.maximum = bar->maximum();
             option.sliderPosition = bar->sliderPosition();
             option.sliderValue = bar->value();
             option.pageStep = bar->pageStep();
             option.singleStep = bar->singleStep();
             const QPoint grip = bar->style()
                                     ->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar)
                                     .center();
             // A short drag, which the long tree turns into a few rows: the view
             // stays among the test's own folders, while entries of the
             // system's temporary folder further up come and go at any time.
             QTest::mousePress(bar, Qt::LeftButton, {}, grip);
             QTest::mouseMove(bar, grip - QPoint(0, 3));
             QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(0, 3));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree.setCurrentFolder(skins);
        const int opened = upDown(), left = sideways();
        c.scroll();
        ASSERT_NE(upDown(), opened);
        EXPECT_EQ(sideways(), left);
        const QPersistentModelIndex top = tree.indexAt(QPoint(0, 0));
        ASSERT_TRUE(tree.pathAt(top).startsWith(dir.path() + "/")) << tree.pathAt(top).toStdString();
        const QPoint topPlace = placeOf(top);
        for (const bool appear : {true, false}) {
            SCOPED_TRACE(appear ? "a folder appears above" : "a folder above goes");
            changeAbove(appear);
            EXPECT_EQ(QPersistentModelIndex(tree.indexAt(QPoint(0, 0))), top);
            EXPECT_EQ(placeOf(top), topPlace);
            EXPECT_EQ(sideways(), left);
        }
    }
}

} // namespace
