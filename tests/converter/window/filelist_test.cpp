/*
 * Drives converter::FileList against real files in a temporary folder: what it lists for a path
 * and a pattern, how a selection is made and kept, and which tooltips its entries show. The
 * fixture fills the folder and shows the list; a test sets path and pattern, clicks through the
 * viewport, and reads back the rows and the selection. Later changes on disk reach the list
 * through the event loop, so those tests wait for the expected rows before they check the
 * selection.
 */
#include "converter/window/filelist.h"

#include "common/paths.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <QApplication>

namespace {

class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made out of name order, so a sorted listing cannot come from the order of creation.
        // Neither *.imp nor *.* may bring up the hidden file, and "imp", having no dot, matches
        // neither of them.
        for (const char *file : {"c.imp", "B.IMP", "a.imp", "notes.txt", ".hidden.imp", "imp"})
            writeFile(dir.path() + "/" + file, "x");
        // A folder whose name matches *.imp: it must stay out of the listings of files, and it
        // serves as an empty folder to switch to.
        QDir().mkpath(dir.path() + "/folder.imp");
        // The size matters to two tests: a click at y = 130 has to fall inside the list but below
        // its three rows, and the tooltip test needs a width that cuts one name and not the
        // others.
        list.resize(136, 136);
        list.show();
    }

    QStringList entries() const
    {
        QStringList names;
        for (int row = 0; row < list.count(); ++row)
            names << list.item(row)->text();
        return names;
    }

    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualItemRect(list.item(row)).center());
    }

    // Declared before the list, so the list is destroyed first and the folder it follows is
    // removed after it.
    QTemporaryDir dir;
    converter::FileList list;
};

// Folders and files may be named in the system's notation; the list gives its
// paths back in the programs' own ('/'), folders with dots in their names whole.
TEST_F(FileListTest, GivesPathsBackInTheProgramsNotation)
{
    const QString folder = dir.path() + "/trelvane-1.0";
    const QString elsewhere = dir.path() + "/a.b/x.y.imp";
    writeFile(folder + "/winamp.imp", "x");
    writeFile(elsewhere, "x");
    list.setPattern("*.imp");
    list.setPath(common::shown(folder));
    EXPECT_EQ(list.path(), folder);
    ASSERT_EQ(entries(), QStringList({"winamp.imp"}));
    click(0);
    EXPECT_EQ(list.filePath(), folder + "/winamp.imp");

    list.openFile(common::shown(elsewhere));
    EXPECT_EQ(list.fileName(), "x.y.imp");
    EXPECT_EQ(list.filePath(), elsewhere);
    ASSERT_TRUE(list.selectFile(common::shown(folder + "/winamp.imp")));
    EXPECT_EQ(list.filePath(), folder + "/winamp.imp");

    list.setFolders(dir.path(), {common::shown(folder)});
    EXPECT_EQ(list.moreFolders(), QStringList({folder}));
    EXPECT_EQ(entries(), QStringList({"a.imp", "B.IMP", "c.imp", "winamp.imp"}));
}

TEST_F(FileListTest, ListsTheFilesThatMatchIgnoringCaseInNameOrder)
{
    const struct
    {
        const char *pattern;
        QStringList expected;
    } cases[] = {
        {"*.imp", {"a.imp", "B.IMP", "c.imp"}},
        {"*.IMP", {"a.imp", "B.IMP", "c.imp"}},
        {"*.imp;*.txt", {"a.imp", "B.IMP", "c.imp", "notes.txt"}},
        {"*.*", {"a.imp", "B.IMP", "c.imp", "notes.txt"}},
        {"*.skin", {}},
    };
    list.setPath(dir.path());
    for (const auto &c : cases) {
        // The path was set once, so a new pattern alone has to list the folder again.
        list.setPattern(c.pattern);
        EXPECT_EQ(entries(), c.expected) << c.pattern;
    }
}

TEST_F(FileListTest, NothingIsSelectedUntilAClickAndAFreshListingClearsIt)
{
    list.setPath(dir.path());
    list.setPattern("*.imp");
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.fileName(), "");

    click(1);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(list.fileName(), "B.IMP");

    list.setPath(dir.path() + "/folder.imp");
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.listIndex(), -1);
}

// The converter reads the selection at every folder click and save; once the
// user has chosen an import file, no stray click or key takes it away again.
TEST_F(FileListTest, ASelectionStaysOnceMade)
{
    list.setPath(dir.path());
    list.setPattern("*.imp");
    click(2);
    ASSERT_EQ(list.listIndex(), 2);

    // Ctrl with a click, and Ctrl with Space below, are Qt's ways to toggle an entry off, which
    // would leave the converter without an import file.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(list.listIndex(), 2);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.listIndex(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(60, 130)); // below the entries
    EXPECT_EQ(list.listIndex(), 2);

    click(0);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(list.fileName(), "a.imp");
}

// Import files are written and deleted while the converter is open: the list
// shows what the folder holds without a restart, and a selected file that stays
// keeps its selection wherever its row moves.
TEST_F(FileListTest, FollowsItsFolderAndKeepsTheSelectedFile)
{
    list.setPath(dir.path());
    list.setPattern("*.imp");
    click(2);
    ASSERT_EQ(list.fileName(), "c.imp");

    const struct
    {
        const char *step;
        std::function<void()> change;
        QStringList expected;
        QString selected;
    } steps[] = {
        {"added before the selection",
         [&] {
             writeFile(dir.path() + "/aa.imp", "x");
             writeFile(dir.path() + "/notes2.txt", "x");
         },
         {"a.imp", "aa.imp", "B.IMP", "c.imp"},
         "c.imp"},
        {"removed before the selection", [&] { QFile::remove(dir.path() + "/a.imp"); },
         {"aa.imp", "B.IMP", "c.imp"}, "c.imp"},
        {"added after the selection", [&] { writeFile(dir.path() + "/d.IMP", "x"); },
         {"aa.imp", "B.IMP", "c.imp", "d.IMP"}, "c.imp"},
        {"the selected file removed", [&] { QFile::remove(dir.path() + "/c.imp"); },
         {"aa.imp", "B.IMP", "d.IMP"}, ""},
        {"a new file where the selected one was", [&] { writeFile(dir.path() + "/c.imp", "y"); },
         {"aa.imp", "B.IMP", "c.imp", "d.IMP"}, ""},
    };
    // The steps build on each other and must run in this order. c.imp goes through rows 3, 2 and
    // 2, is then deleted, and comes back at row 2 unselected: a new file under an old name does
    // not inherit the selection.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        // qWaitFor runs the event loop until the rows match or its time is up; a plain comparison
        // would come before the list has heard of the change.
        EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == s.expected; }))
            << entries().join(",").toStdString();
        EXPECT_EQ(list.fileName(), s.selected);
        EXPECT_EQ(list.listIndex(), s.selected.isEmpty() ? -1 : s.expected.indexOf(s.selected));
    }

    // A list given another folder follows that one.
    QDir().mkpath(dir.path() + "/other");
    writeFile(dir.path() + "/other/o.imp", "x");
    list.setPath(dir.path() + "/other");
    ASSERT_EQ(entries(), QStringList({"o.imp"}));
    writeFile(dir.path() + "/other/p.imp", "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == QStringList({"o.imp", "p.imp"}); }))
        << entries().join(",").toStdString();
}

// A list made hidden (as a window builds it) follows its folders from its first
// frame on, with what changed there before.
TEST(HiddenFileListTest, FollowsItsFolderOnceDrawn)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.imp", "x");
    converter::FileList hidden;
    hidden.resize(136, 136);
    hidden.setPath(dir.path());
    hidden.setPattern("*.imp");
    const auto entries = [&] {
        QStringList names;
        for (int row = 0; row < hidden.count(); ++row)
            names << hidden.item(row)->text();
        return names;
    };
    ASSERT_EQ(entries(), QStringList({"a.imp"}));
    writeFile(dir.path() + "/b.imp", "x");
    hidden.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == QStringList({"a.imp", "b.imp"}); }))
        << entries().join(",").toStdString();
    writeFile(dir.path() + "/c.imp", "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == QStringList({"a.imp", "b.imp", "c.imp"}); }))
        << entries().join(",").toStdString();
}

// The tooltip an entry shows, as the user would see it on resting the mouse there.
QString toolTipOf(converter::FileList &list, const QString &name)
{
    // A tooltip from an earlier call could be taken for this entry's, and hideText may let it
    // linger, hence the wait.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return "(a tooltip stays)";
    // The bracketed answers equal no expected tooltip, so a failed lookup shows up in the test's
    // own comparison.
    const auto items = list.findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return "(no such entry)";
    const QPoint at = list.visualItemRect(items.first()).center();
    // The event carries the point in viewport and in screen coordinates; sending it directly saves
    // waiting for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(FileListTest, ANameCutByTheListShowsWholeAsItsTooltip)
{
    const QString longName = "a name far too long for the narrow import file list.imp";
    writeFile(dir.path() + "/" + longName, "x");
    writeFile(dir.path() + "/WWWWWWWW.imp", "x");
    list.setPath(dir.path());
    list.setPattern("*.imp");

    // The long name comes first, so the two empty answers after it also prove that its tooltip is
    // gone. The W name is wide but still expected to fit.
    EXPECT_EQ(toolTipOf(list, longName), longName);
    EXPECT_EQ(toolTipOf(list, "a.imp"), "");
    EXPECT_EQ(toolTipOf(list, "WWWWWWWW.imp"), "");
}

} // namespace
