#include "common/skinsource.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FolderSkinSource, FindsAndReadsFilesInAnyCase)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/MAIN.BMP", "main bytes");
    const auto skin = common::openSkin(dir.path());
    EXPECT_EQ(skin->location(), dir.path() + "/");
    EXPECT_TRUE(skin->contains("main.bmp"));
    EXPECT_EQ(skin->read("main.bmp"), QByteArray("main bytes"));
    EXPECT_FALSE(skin->contains("eqmain.bmp"));
    EXPECT_EQ(skin->read("eqmain.bmp"), std::nullopt);
}

TEST(FolderSkinSource, MissingFolderHoldsNothing)
{
    const auto skin = common::openSkin("/nonexistent/skin/folder");
    EXPECT_FALSE(skin->contains("main.bmp"));
    EXPECT_EQ(skin->read("main.bmp"), std::nullopt);
}

} // namespace
