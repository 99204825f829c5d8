// The skin writer saving onto a destination that is read-only or fills up: no
// half-written file, the previous files intact, nothing said by the writer. The
// faults are real: a small tmpfs mounted for the test, which needs root;
// elsewhere these tests are skipped.

#include "converter/skinwriter.h"
#include "picture/picture.h"
#include "support/fixtures.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SaveFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importFile = app.path() + "/winamp.imp";
        writeFile(importFile, "R2,main.bmp\r\n");
        writeFile(app.path() + "/winamp.skin", "1\r\n2\r\n3\r\n4\r\n5\r\n");
        // About 280 KiB and 90 KiB as 24-bit bitmaps.
        a.setPicture(picture::Picture(patternImage(275, 348, 1)));
        b.setPicture(picture::Picture(patternImage(275, 116, 2)));
    }

    converter::SaveResult save(const QString &destination, const QString &name)
    {
        converter::SkinWriter writer;
        writer.setDestination(destination);
        writer.setSkinName(name);
        writer.setImportFile(importFile);
        writer.setNotify([this](const QString &text) { messages << text; });
        return writer.save(a, b);
    }

    static QStringList filesIn(const QString &folder)
    {
        return folderFiles(folder);
    }

    QTemporaryDir app;
    QString importFile;
    picture::Canvas a{{1, 1}, Qt::red};
    picture::Canvas b{{1, 1}, Qt::yellow};
    QStringList messages;
};

TEST_F(SaveFaults, FullDiskLeavesNoHalfWrittenBitmap)
{
    SmallDisk disk(200);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(result.file, disk.path() + "/Chrome_a.bmp");
    EXPECT_EQ(result.reason, "No space left on device");
    // The skin file was completed before the bitmap failed, but is not placed
    // without its bitmaps.
    EXPECT_TRUE(filesIn(disk.path()).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SaveFaults, FullDiskKeepsThePreviousBitmap)
{
    SmallDisk disk(400);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    ASSERT_TRUE(save(disk.path(), "Chrome").saved());
    const QByteArray previousA = readFile(disk.path() + "/Chrome_a.bmp");
    // The new bitmap needs room beside the old one until it replaces it.
    a.setPicture(picture::Picture(patternImage(275, 348, 9)));
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(readFile(disk.path() + "/Chrome_a.bmp"), previousA);
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(messages, QStringList({"Skin saved!"}));
}

TEST_F(SaveFaults, ReadOnlyDestinationKeepsEverything)
{
    SmallDisk disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNotMounted();
    ASSERT_TRUE(save(disk.path(), "Chrome").saved());
    const QByteArray skin = readFile(disk.path() + "/Chrome.skin");
    ASSERT_TRUE(disk.makeReadOnly());
    const auto result = save(disk.path(), "Chrome");
    EXPECT_EQ(result.status, converter::SaveStatus::SkinFileUnwritable);
    EXPECT_EQ(readFile(disk.path() + "/Chrome.skin"), skin);
    EXPECT_EQ(filesIn(disk.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

} // namespace
