#include "common/paths.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Windows' file names ignore case: there a name is found as it is asked for,
// and elsewhere as the folder holds it.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

::testing::AssertionResult isFound(const std::optional<QString> &found, const QString &onDisk)
{
    if (found && found->compare(onDisk, kNameCase) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (found ? found->toStdString() : std::string("nothing")) << " found, not "
           << onDisk.toStdString();
}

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
                                           PathCase{"a b/Ünïcode", "a b/Ünïcode/", "Ünïcode"},
                                           PathCase{"C:", "C:/", ""},
                                           PathCase{"C:/", "C:/", ""},
                                           PathCase{"C:/Skins/Chrome", "C:/Skins/Chrome/", "Chrome"},
                                           PathCase{"//server/share/Skins/Chrome",
                                                    "//server/share/Skins/Chrome/", "Chrome"},
                                           PathCase{"//server/share/", "//server/share/", ""},
                                           // A name of two letters is no drive.
                                           PathCase{"CD", "CD/", "CD"},
                                           PathCase{"1:", "1:/", "1:"}));

TEST(WithoutTrailingSeparators, KeepsTheRoot)
{
    const struct
    {
        const char *path;
        const char *without;
    } cases[] = {
        {"/skins/Chrome//", "/skins/Chrome"},
        {"/skins/Chrome", "/skins/Chrome"},
        {"///", "/"},
        {"/", "/"},
        {"", ""},
        {"C:/", "C:/"},
        {"C:///", "C:/"},
        {"c:/Skins/", "c:/Skins"},
        {"C:", "C:"},
        {"//server/share/Skins/Chrome/", "//server/share/Skins/Chrome"},
        {"//server/share/", "//server/share"},
        // Only a drive letter makes a root of three characters.
        {"CD/", "CD"},
        {"1:/", "1:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutTrailingSeparators(QString::fromUtf8(c.path)), QString::fromUtf8(c.without))
            << c.path;
}

// Paths come in and go out in the system's notation and are '/' inside.
TEST(SystemNotation, ReadAndShownAtTheEdges)
{
    const struct
    {
        const char *inside;
        const char *windows; // the notation of Windows
    } cases[] = {
        {"C:/Program Files/Winamp/Skins/Chrome/", "C:\\Program Files\\Winamp\\Skins\\Chrome\\"},
        {"//server/share/Skins/Chrome", "\\\\server\\share\\Skins\\Chrome"},
        {"/home/me/Skins/Café", "\\home\\me\\Skins\\Café"},
        {"main.bmp", "main.bmp"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString inside = QString::fromUtf8(c.inside);
        const QString windows = QString::fromUtf8(c.windows);
        EXPECT_EQ(separator(), QLatin1Char('/'));
#ifdef Q_OS_WIN
        EXPECT_EQ(shown(inside), windows);
        EXPECT_EQ(typed(windows), inside);
        // Windows takes either separator from the user.
        EXPECT_EQ(typed(inside), inside);
        EXPECT_EQ(lastComponent(withoutTrailingSeparators(typed(windows))),
                  lastComponent(withoutTrailingSeparators(inside)));
#else
        // Elsewhere a backslash is a letter of file names like any other.
        EXPECT_EQ(shown(inside), inside);
        EXPECT_EQ(typed(windows), windows);
#endif
    }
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
    EXPECT_TRUE(isFound(findFile(root, "main.bmp"), root + "/main.bmp"));
    EXPECT_TRUE(isFound(findFile(root, "MAIN.BMP"), root + "/MAIN.BMP"));
    EXPECT_TRUE(isFound(findFile(root, "cbuttons.bmp"), root + "/Cbuttons.bmp"));
    EXPECT_EQ(findFile(root, "titlebar.bmp"), std::nullopt);
}

TEST_F(FindFile, SeveralCaseMatchesTakeTheFirstInSortedOrder)
{
    if (kNameCase == Qt::CaseInsensitive)
        GTEST_SKIP() << "a folder cannot hold names that differ in case only here";
    touch("Main.bmp");
    touch("MAIN.bmp");
    touch("mAIN.bmp");
    EXPECT_TRUE(isFound(findFile(root, "main.bmp"), root + "/MAIN.bmp"));
}

TEST_F(FindFile, OnlyRegularFilesCountAndLinksAreFollowed)
{
    QDir(root).mkdir("main.bmp");
    EXPECT_EQ(findFile(root, "main.bmp"), std::nullopt);
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links made here are shortcut files, which no program follows";
#endif
    QDir(root).mkdir("MAIN.BMP.d");
    touch("real.bmp");
    ASSERT_TRUE(QFile::link(root + "/real.bmp", root + "/Linked.bmp"));
    EXPECT_TRUE(isFound(findFile(root, "linked.bmp"), root + "/Linked.bmp"));
    ASSERT_TRUE(QFile::link(root + "/gone.bmp", root + "/dangling.bmp"));
    EXPECT_EQ(findFile(root, "dangling.bmp"), std::nullopt);
}

TEST_F(FindFile, NamesWithEitherSeparatorSearchEachComponent)
{
    touch("Sub/Deeper/Main.BMP");
    EXPECT_TRUE(isFound(findFile(root, "sub\\deeper\\main.bmp"), root + "/Sub/Deeper/Main.BMP"));
    EXPECT_TRUE(isFound(findFile(root, "SUB/DEEPER/MAIN.BMP"), root + "/Sub/Deeper/Main.BMP"));
    EXPECT_EQ(findFile(root, "sub"), std::nullopt);
    EXPECT_EQ(findFile(root, ""), std::nullopt);
    EXPECT_EQ(findFile(root, QString("sub/deeper/main.bmp") + QChar(0) + "x"), std::nullopt);
}

class DefaultSkinsFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(home);
    }
    QString at(const char *relative) const { return dir.path() + "/" + relative; }
    QString mkpath(const char *relative) const
    {
        QDir().mkpath(at(relative));
        return at(relative);
    }

    QTemporaryDir dir;
    const QString program = at("program");
    const QString home = at("home");
};

// The Program Files folders as Windows names them, 64-bit first, and one more
// that is no Program Files folder of the system.
TEST_F(DefaultSkinsFolder, WinampInTheFirstProgramFolderThatHasItThenDemoSkinsThenHome)
{
    const QStringList programFiles{at("Program Files"), at("Program Files (x86)")};
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home), home + "/"));
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, {}, home), home + "/"));

    mkpath("program/Skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home), program + "/Skins/"));

    // Winamp is a 32-bit program; the installer's case is kept.
    mkpath("Program Files (x86)/WINAMP/skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home),
                        at("Program Files (x86)/WINAMP/skins/")));

    mkpath("Program Files/Winamp/Skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home),
                        at("Program Files/Winamp/Skins/")));
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, {programFiles[1], programFiles[0]}, home),
                        at("Program Files (x86)/WINAMP/skins/")));
}

TEST_F(DefaultSkinsFolder, AFileNamedLikeTheFolderDoesNotCount)
{
    mkpath("Program Files/Winamp");
    writeFile(at("Program Files/Winamp/Skins"), "x");
    mkpath("program/skins");
    EXPECT_TRUE(
        isFound(defaultSkinsFolder(program, {at("Program Files")}, home), program + "/skins/"));
}

TEST_F(DefaultSkinsFolder, TheWinePrefixHoldsItsProgramFilesInAnyCase)
{
    const QString wine = at("wine");
    EXPECT_EQ(winePrefixProgramFiles(wine), QStringList());
    mkpath("wine/Drive_C/program files");
    ASSERT_EQ(winePrefixProgramFiles(wine).size(), 1);
    EXPECT_TRUE(isFound(winePrefixProgramFiles(wine).value(0), at("wine/Drive_C/program files")));

    mkpath("wine/Drive_C/program files/WINAMP/skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, winePrefixProgramFiles(wine), home),
                        at("wine/Drive_C/program files/WINAMP/skins/")));
}

#ifdef Q_OS_WIN
// The system names its Program Files folders; the folders are absolute, in the
// programs' notation.
TEST(ProgramFilesFolders, AreTheSystemsOwn)
{
    const QStringList folders = programFilesFolders();
    ASSERT_FALSE(folders.isEmpty());
    for (const QString &folder : folders) {
        EXPECT_FALSE(folder.contains('\\')) << folder.toStdString();
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
    EXPECT_TRUE(lastComponent(folders[0]).startsWith("Program Files", Qt::CaseInsensitive))
        << folders[0].toStdString();
}
#endif

} // namespace
