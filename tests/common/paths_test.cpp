#include "common/paths.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common;

namespace {

struct PathCase
{
    const char *input;
    const char *trailing;
    const char *last;
};

void PrintTo(const PathCase &c, std::ostream *out)
{
    *out << '"' << c.input << '"';
}

class PathHelpers : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathHelpers, TrailingSeparatorAndLastComponent)
{
    const PathCase c = GetParam();
    EXPECT_EQ(ensureTrailingSeparator(QString::fromUtf8(c.input)), QString::fromUtf8(c.trailing));
    EXPECT_EQ(lastComponent(QString::fromUtf8(c.input)), QString::fromUtf8(c.last));
}

INSTANTIATE_TEST_SUITE_P(Table, PathHelpers,
                         ::testing::Values(PathCase{"", "/", ""},
                                           PathCase{"/", "/", ""},
                                           PathCase{"/skins/Chrome", "/skins/Chrome/", "Chrome"},
                                           PathCase{"/skins/Chrome/", "/skins/Chrome/", ""},
                                           PathCase{"Chrome", "Chrome/", "Chrome"},
                                           PathCase{"a b/Ünïcode", "a b/Ünïcode/", "Ünïcode"}));

TEST(WithoutTrailingSeparators, KeepsTheRoot)
{
    EXPECT_EQ(withoutTrailingSeparators("/skins/Chrome//"), "/skins/Chrome");
    EXPECT_EQ(withoutTrailingSeparators("/skins/Chrome"), "/skins/Chrome");
    EXPECT_EQ(withoutTrailingSeparators("///"), "/");
    EXPECT_EQ(withoutTrailingSeparators(""), "");
}

TEST(Join, ConcatenatesAfterOneSeparator)
{
    EXPECT_EQ(join("/skins", "main.bmp"), "/skins/main.bmp");
    EXPECT_EQ(join("/skins/", "main.bmp"), "/skins/main.bmp");
    EXPECT_EQ(join("", "main.bmp"), "/main.bmp");
    // No normalisation beyond the one separator.
    EXPECT_EQ(join("/skins//", "./main.bmp"), "/skins//./main.bmp");
}

class FindFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }
    void touch(const QString &relative) { writeFile(root + "/" + relative, "x"); }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FindFile, ExactNameFirstThenAnyCase)
{
    touch("MAIN.BMP");
    touch("main.bmp");
    touch("Cbuttons.bmp");
    EXPECT_EQ(findFile(root, "main.bmp"), root + "/main.bmp");
    EXPECT_EQ(findFile(root, "MAIN.BMP"), root + "/MAIN.BMP");
    EXPECT_EQ(findFile(root, "cbuttons.bmp"), root + "/Cbuttons.bmp");
    EXPECT_EQ(findFile(root, "titlebar.bmp"), std::nullopt);
}

TEST_F(FindFile, SeveralCaseMatchesTakeTheFirstInSortedOrder)
{
    touch("Main.bmp");
    touch("MAIN.bmp");
    touch("mAIN.bmp");
    EXPECT_EQ(findFile(root, "main.bmp"), root + "/MAIN.bmp");
}

TEST_F(FindFile, OnlyRegularFilesCountAndLinksAreFollowed)
{
    QDir(root).mkdir("main.bmp");
    EXPECT_EQ(findFile(root, "main.bmp"), std::nullopt);
    QDir(root).mkdir("MAIN.BMP.d");
    touch("real.bmp");
    ASSERT_TRUE(QFile::link(root + "/real.bmp", root + "/Linked.bmp"));
    EXPECT_EQ(findFile(root, "linked.bmp"), root + "/Linked.bmp");
    ASSERT_TRUE(QFile::link(root + "/gone.bmp", root + "/dangling.bmp"));
    EXPECT_EQ(findFile(root, "dangling.bmp"), std::nullopt);
}

TEST_F(FindFile, NamesWithEitherSeparatorSearchEachComponent)
{
    touch("Sub/Deeper/Main.BMP");
    EXPECT_EQ(findFile(root, "sub\\deeper\\main.bmp"), root + "/Sub/Deeper/Main.BMP");
    EXPECT_EQ(findFile(root, "SUB/DEEPER/MAIN.BMP"), root + "/Sub/Deeper/Main.BMP");
    EXPECT_EQ(findFile(root, "sub"), std::nullopt);
    EXPECT_EQ(findFile(root, ""), std::nullopt);
    EXPECT_EQ(findFile(root, QString("sub/deeper/main.bmp") + QChar(0) + "x"), std::nullopt);
}

TEST(DefaultSkinsFolder, PrefersWineThenDemoSkinsThenHome)
{
    QTemporaryDir dir;
    const QString wine = dir.path() + "/wine";
    const QString program = dir.path() + "/program";
    const QString home = dir.path() + "/home";
    QDir().mkpath(home);

    EXPECT_EQ(defaultSkinsFolder(program, wine, home), home + "/");

    QDir().mkpath(program + "/skins");
    EXPECT_EQ(defaultSkinsFolder(program, wine, home), program + "/skins/");

    // Wine keeps the case the installer used; any case is accepted.
    QDir().mkpath(wine + "/drive_c/program files/WINAMP/skins");
    EXPECT_EQ(defaultSkinsFolder(program, wine, home),
              wine + "/drive_c/program files/WINAMP/skins/");
}

} // namespace
