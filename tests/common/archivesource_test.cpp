#include "common/archivesource.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using common::ArchiveSkinSource;

namespace {

class ArchiveSource : public ::testing::Test
{
protected:
    QString zip(const QString &name, const ArchiveEntries &entries)
    {
        const QString path = dir.path() + "/" + name;
        writeZip(path, entries);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ArchiveSource, FlatArchiveReadsEachEntryExactly)
{
    const QByteArray main = patternBmpBytes(8, 4, 1);
    const QString path = zip("Chrome.wsz", {{"main.bmp", main}, {"readme.txt", "hello"}});
    const auto skin = common::openSkin(path);
    EXPECT_EQ(skin->location(), path + "/");
    EXPECT_TRUE(skin->contains("MAIN.BMP"));
    EXPECT_EQ(skin->read("main.bmp"), main);
    EXPECT_EQ(skin->read("readme.txt"), QByteArray("hello"));
    EXPECT_FALSE(skin->contains("eqmain.bmp"));
    EXPECT_FALSE(skin->contains("ain.bmp")); // whole components only
    EXPECT_EQ(skin->read("eqmain.bmp"), std::nullopt);
}

TEST_F(ArchiveSource, EntriesAtAnyDepthWithEitherSeparator)
{
    const QString path = zip("deep.zip", {{"Chrome\\Skin\\MAIN.BMP", "a"},
                                          {"Chrome/cbuttons.bmp", "b"},
                                          {"Chrome\\", ""}});
    const ArchiveSkinSource skin(path);
    EXPECT_EQ(skin.read("main.bmp"), QByteArray("a"));
    EXPECT_EQ(skin.read("Cbuttons.BMP"), QByteArray("b"));
    EXPECT_EQ(skin.read("skin\\main.bmp"), QByteArray("a"));
    EXPECT_FALSE(skin.contains("Chrome"));
}

TEST_F(ArchiveSource, LastMatchingEntryWins)
{
    const QString path = zip("twice.wsz", {{"MAIN.BMP", "first"}, {"sub/main.bmp", "second"}});
    EXPECT_EQ(ArchiveSkinSource(path).read("main.bmp"), QByteArray("second"));
    const QString reversed = zip("again.wsz", {{"main.bmp", "first"}, {"MAIN.BMP", "second"}});
    EXPECT_EQ(ArchiveSkinSource(reversed).read("Main.bmp"), QByteArray("second"));
}

TEST_F(ArchiveSource, BrokenArchivesHoldNoFiles)
{
    writeFile(dir.path() + "/random.wsz", QByteArray(4096, '\x5a'));
    writeFile(dir.path() + "/empty.wsz", {});
    const QString good = zip("good.wsz", {{"main.bmp", patternBmpBytes(64, 64, 2)}});
    writeFile(dir.path() + "/cut.wsz", readFile(good).left(200));
    for (const char *name : {"random.wsz", "empty.wsz", "cut.wsz", "missing.wsz"}) {
        const ArchiveSkinSource skin(dir.path() + "/" + name);
        EXPECT_FALSE(skin.contains("main.bmp")) << name;
        EXPECT_EQ(skin.read("main.bmp"), std::nullopt) << name;
    }
}

TEST_F(ArchiveSource, OversizedEntryCountsAsMissing)
{
    const QByteArray huge(int(common::kMaxArchiveEntryBytes) + 1, '\0');
    const QString path = zip("huge.wsz", {{"main.bmp", huge}, {"text.bmp", "small"}});
    const ArchiveSkinSource skin(path);
    EXPECT_FALSE(skin.contains("main.bmp"));
    EXPECT_EQ(skin.read("main.bmp"), std::nullopt);
    EXPECT_EQ(skin.read("text.bmp"), QByteArray("small"));
}

TEST_F(ArchiveSource, NothingIsUnpackedOntoDisk)
{
    const QString path = zip("x.wsz", {{"../escape.bmp", "a"}, {"/abs.bmp", "b"}});
    const ArchiveSkinSource skin(path);
    EXPECT_EQ(skin.read("escape.bmp"), QByteArray("a"));
    EXPECT_EQ(skin.read("abs.bmp"), QByteArray("b"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"x.wsz"}));
}

TEST(IsSkinArchive, ArchivesByNameAndKind)
{
    QTemporaryDir dir;
    for (const char *name : {"a.wsz", "b.WSZ", "c.zip", "d.Zip", "e.bmp"})
        writeFile(dir.path() + "/" + name, "x");
    QDir(dir.path()).mkdir("folder.wsz");
    struct Case
    {
        const char *name;
        bool archive;
    };
    for (const Case c : {Case{"a.wsz", true}, Case{"b.WSZ", true}, Case{"c.zip", true},
                         Case{"d.Zip", true}, Case{"a.wsz/", true}, Case{"e.bmp", false},
                         Case{"folder.wsz", false}, Case{"missing.wsz", false}})
        EXPECT_EQ(common::isSkinArchive(dir.path() + "/" + c.name), c.archive) << c.name;
}

} // namespace
