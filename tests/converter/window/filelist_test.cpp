#include "converter/window/filelist.h"

#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *file : {"c.imp", "B.IMP", "a.imp", "notes.txt", ".hidden.imp", "imp"})
            writeFile(dir.path() + "/" + file, "x");
        QDir().mkpath(dir.path() + "/folder.imp");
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
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualItemRect(list.item(row)).center());
    }

    QTemporaryDir dir;
    converter::FileList list;
};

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

} // namespace
