#include "common/widgets/foldertree.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

    // Waits until the model has listed that folder's children and sorted them
    // (indexes move when it sorts, so they are looked up afresh each time).
    QModelIndex waitFor(const QString &path, int children = 0)
    {
        for (int i = 0; i < 300; ++i) {
            const QModelIndex index = tree.indexOf(path);
            if (index.isValid() && !tree.visualRect(index).isEmpty()
                && tree.model()->rowCount(index) >= children) {
                QTest::qWait(50); // let a pending sort run
                return tree.indexOf(path);
            }
            QTest::qWait(10);
        }
        return {};
    }

    // An entry's row may run past the tree's right edge; a click goes where it shows.
    QRect visiblePart(const QModelIndex &index) const
    {
        return tree.visualRect(index).intersected(tree.viewport()->rect());
    }

    QTemporaryDir dir;
    common::FolderTree tree;
};

TEST_F(FolderTreeTest, OpensOnTheFolderWithItSelected)
{
    const QString skins = dir.path() + "/skins";
    tree.setCurrentFolder(skins + "/");
    ASSERT_TRUE(waitFor(skins, 3).isValid());
    // The model keeps listing and sorting the folders around it in the background;
    // once it settles, the folder is open, selected and in view.
    const auto opened = [&] {
        const QModelIndex index = tree.indexOf(skins);
        return tree.selectedPath() == skins && tree.isExpanded(index)
               && tree.viewport()->rect().intersects(tree.visualRect(index));
    };
    EXPECT_TRUE(QTest::qWaitFor(opened, 5000));
    EXPECT_EQ(tree.selectedPath(), skins);
}

TEST_F(FolderTreeTest, ClickAndEnterReportTheEntrysFullPath)
{
    const QString skins = dir.path() + "/skins";
    tree.setCurrentFolder(skins);
    waitFor(skins, 3);
    const QModelIndex chrome = waitFor(skins + "/Chrome");
    ASSERT_TRUE(chrome.isValid());

    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, visiblePart(chrome).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), skins + "/Chrome");
    EXPECT_EQ(tree.selectedPath(), skins + "/Chrome");

    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), skins + "/Chrome");
}

TEST_F(FolderTreeTest, ListsFoldersAndSkinArchivesOnly)
{
    for (const char *name : {"readme.txt", "Packed.WSZ", "old.zip", "main.bmp"}) {
        QFile file(dir.path() + "/skins/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    tree.setCurrentFolder(dir.path() + "/skins");
    const QModelIndex skins = waitFor(dir.path() + "/skins", 5);
    QStringList names;
    for (int row = 0; row < tree.model()->rowCount(skins); ++row)
        names << tree.model()->index(row, 0, skins).data().toString();
    names.sort();
    EXPECT_EQ(names, QStringList({"Blue Steel", "Chrome", "Packed.WSZ", "old.zip", "Ünïcode"}));

    // A click on an archive is a click on a skin at the archive's path.
    const QModelIndex packed = tree.indexOf(dir.path() + "/skins/Packed.WSZ");
    ASSERT_TRUE(packed.isValid());
    QSignalSpy clicked(&tree, &common::FolderTree::folderClicked);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, visiblePart(packed).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toString(), dir.path() + "/skins/Packed.WSZ");
    // Archives carry their own icon, unlike folders.
    EXPECT_NE(packed.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              tree.indexOf(dir.path() + "/skins/Chrome").data(Qt::DecorationRole).value<QIcon>().cacheKey());
}

} // namespace
