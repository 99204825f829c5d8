#include "common/memorysource.h"
#include "common/skinsource.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = common::ReadFailure::Kind;

TEST(FolderSkinSource, FindsAndReadsFilesInAnyCase)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/MAIN.BMP", "main bytes");
    const auto skin = common::openSkin(dir.path());
    EXPECT_EQ(skin->location(), dir.path() + "/");
    EXPECT_TRUE(skin->contains("main.bmp"));
    EXPECT_EQ(skin->read("main.bmp"), QByteArray("main bytes"));
    EXPECT_TRUE(skin->read("main.bmp").error().isEmpty());
    EXPECT_FALSE(skin->contains("eqmain.bmp"));
    EXPECT_FALSE(skin->failure().has_value());
}

// Each read that fails says why, and what kind of failure it was.
TEST(SkinSources, AReadThatFailsSaysWhy)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/main.bmp", "main bytes");
    // Larger than any skin file, without taking the room: a file with a hole.
    QFile huge(dir.path() + "/text.bmp");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(256) << 20) + 1));
    huge.close();
    const common::FolderSkinSource folder(dir.path());
    const common::FolderSkinSource missingFolder("/nonexistent/skin/folder");
    const common::MemorySkinSource memory(std::map<QString, QByteArray>{{"main.bmp", "in memory"}});
    struct Case
    {
        const char *name;
        const common::SkinSource &source;
        const char *file;
        Kind kind;
        QString reason;
    };
    const Case cases[] = {
        {"a folder lacking it", folder, "eqmain.bmp", Kind::Missing, "the skin holds no such file"},
        {"a folder that is not there", missingFolder, "main.bmp", Kind::Missing,
         "the skin holds no such file"},
        {"a file too large for a skin", folder, "text.bmp", Kind::NotRead, "it is larger than 256 MiB"},
        {"memory lacking it", memory, "text.bmp", Kind::Missing, "the skin holds no such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const common::FileRead read = c.source.read(c.file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().kind, c.kind);
        EXPECT_EQ(read.error(), c.reason);
    }
    EXPECT_FALSE(missingFolder.contains("main.bmp"));
    EXPECT_EQ(memory.read("MAIN.BMP"), QByteArray("in memory"));
    EXPECT_EQ(folder.read("main.bmp"), QByteArray("main bytes"));
}

} // namespace
