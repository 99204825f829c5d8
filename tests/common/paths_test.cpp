/*
 * Runs the path helpers over tables of text and over real temporary folders. The tables need no
 * files: they cover separators, roots, "~", joining, the names Windows refuses and bytes that are
 * no UTF-8. The fixtures write files and folders and then ask findFile() or defaultSkinsFolder()
 * what is there, and isFound() compares the path returned by the case rules of the system the test
 * runs on. Paths are held with '/', and typed() and shown() convert them where they come in and go
 * out.
 */
#include "common/paths.h"
#include "support/fixtures.h"
#include "support/notafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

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
    // An empty optional fails before compare() is reached. With "MAIN.BMP" found and "main.bmp"
    // expected this succeeds on Windows and fails elsewhere.
    if (found && found->compare(onDisk, kNameCase) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (found ? found->toStdString() : std::string("nothing")) << " found, not "
           << onDisk.toStdString();
}

// One row for two helpers: the input, what ensureTrailingSeparator() makes of it and what
// lastComponent() takes from it. The texts are UTF-8 and have to be read with fromUtf8().
struct PathCase
{
    const char *input;
    const char *trailing;
    const char *last;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failing row would be shown as the raw bytes of the struct.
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

// The last component is what follows the last separator, so "/skins/Chrome/" gives empty text and
// not "Chrome". "C:" gives empty text as well, because a letter and a colon are a drive and no
// name, while "1:" starts with no letter and is a name like "CD". A separator is added only where
// none ends the path: "/" stays "/", but "" becomes "/".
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
        // The separator used inside is the same on each system, Windows included; the notation of
        // the system appears just in shown() and typed().
        EXPECT_EQ(separator(), QLatin1Char('/'));
#ifdef Q_OS_WIN
        EXPECT_EQ(shown(inside), windows);
        EXPECT_EQ(typed(windows), inside);
        // Windows takes either separator from the user.
        EXPECT_EQ(typed(inside), inside);
        // The separators at the end have to go first: the last component of ".../Skins/Chrome/" is
        // empty, and two empty texts would compare equal without showing anything.
        EXPECT_EQ(lastComponent(withoutTrailingSeparators(typed(windows))),
                  lastComponent(withoutTrailingSeparators(inside)));
#else
        // Elsewhere a backslash is a letter of file names like any other.
        EXPECT_EQ(shown(inside), inside);
        EXPECT_EQ(typed(windows), windows);
#endif
    }
}

// Only a leading "~" alone or before a separator stands for the home folder.
TEST(HomeExpanded, ALeadingTildeIsTheHomeFolder)
{
    // The home folder is an argument, so the results do not depend on the account that runs the
    // test. Its own last separator and the one after "~" become one: "~/Skins" in "/home/me/"
    // gives "/home/me/Skins", and in "/" gives "/Skins" rather than "//Skins", which would read as
    // a server's name. "~me/Skins" is left as it is and not looked up as another user's home.
    const struct
    {
        const char *path;
        const char *home;
        const char *expanded;
    } cases[] = {
        {"~", "/home/me", "/home/me"},
        {"~/", "/home/me", "/home/me/"},
        {"~/Skins/Out", "/home/me", "/home/me/Skins/Out"},
        {"~/Skins", "/home/me/", "/home/me/Skins"},
        {"~/Skins", "C:/Users/Me", "C:/Users/Me/Skins"},
        {"~/Skins", "/", "/Skins"},
        {"~~", "/home/me", "~~"},
        {"~me/Skins", "/home/me", "~me/Skins"},
        {"Skins/~", "/home/me", "Skins/~"},
        {"/tmp/~/x", "/home/me", "/tmp/~/x"},
        {"", "/home/me", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withHomeExpanded(QString::fromUtf8(c.path), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.expanded))
            << c.path << " in " << c.home;
}

TEST(Join, ConcatenatesAfterOneSeparator)
{
    EXPECT_EQ(join("/skins", "main.bmp"), "/skins/main.bmp");
    EXPECT_EQ(join("/skins/", "main.bmp"), "/skins/main.bmp");
    // An empty folder gets the separator too, so the result starts at the root and is not relative
    // to the current folder. A caller that may hold an empty folder has to handle it before
    // joining.
    EXPECT_EQ(join("", "main.bmp"), "/main.bmp");
    // No normalisation beyond the one separator.
    EXPECT_EQ(join("/skins//", "./main.bmp"), "/skins//./main.bmp");
}

// Windows' rules for names, checked the same on every system. The expected
// text names what Windows refuses; empty when it takes the name.
TEST(WindowsNames, RefusesWhatWindowsForbidsOrChangesAndTakesTheRest)
{
    // Both places are filled by one arg(name, part) call, which does not search the inserted text
    // for places again, so a '%' in a name could do no harm to the message.
    const QString notAllowed = "\"%1\" holds '%2', which Windows does not allow in a name";
    // The code is given as four hexadecimal digits in capitals: a tab is U+0009.
    const QString control = "\"%1\" holds the control character U+%2, which Windows does not "
                            "allow in a name";
    // The name is quoted as it was given, the device in capitals: "con.skin" is told as the device
    // CON.
    const QString device = "Windows takes \"%1\" for the device %2";
    const struct
    {
        // A QString and not a C string, because one row holds U+0000, at which a C string would
        // end. That row is put together from pieces for the same reason.
        QString name;
        QString problem;
    } cases[] = {
        {"Chrome.skin", ""},
        {QString::fromUtf8("Café_a.bmp"), ""},
        {QString::fromUtf8("Ünïcødé"), ""},
        {QString::fromUtf8("日本語のスキン.skin"), ""},
        {".skin", ""},
        {"a..skin", ""},
        {" leading space", ""},
        {"#%&'()+,;=@[]^`{}~!$", ""},
        // Windows takes the control characters past U+001F.
        {QString("del") + QChar(0x7F), ""},
        {QString("nel") + QChar(0x85), ""},
        {QString("apc") + QChar(0x9F), ""},
        {"a<b.skin", notAllowed.arg("a<b.skin", "<")},
        {"a>b", notAllowed.arg("a>b", ">")},
        {"a:b.skin", notAllowed.arg("a:b.skin", ":")},
        {"say \"hi\"", notAllowed.arg("say \"hi\"", "\"")},
        {"a/b", notAllowed.arg("a/b", "/")},
        {"a\\b", notAllowed.arg("a\\b", "\\")},
        {"a|b", notAllowed.arg("a|b", "|")},
        {"why?", notAllowed.arg("why?", "?")},
        {"*.skin", notAllowed.arg("*.skin", "*")},
        {QString("a") + QChar(0) + "b", control.arg(QString("a") + QChar(0) + "b", "0000")},
        {"tab\there", control.arg("tab\there", "0009")},
        {QString("unit") + QChar(0x1F), control.arg(QString("unit") + QChar(0x1F), "001F")},
        {"Skins.", "\"Skins.\" ends with a dot, which Windows drops from a name"},
        {"..", "\"..\" ends with a dot, which Windows drops from a name"},
        {"Skins ", "\"Skins \" ends with a space, which Windows drops from a name"},
        {"CON", device.arg("CON", "CON")},
        {"con.skin", device.arg("con.skin", "CON")},
        {"Con .skin", device.arg("Con .skin", "CON")},
        {"prn.tar.gz", device.arg("prn.tar.gz", "PRN")},
        {"AUX", device.arg("AUX", "AUX")},
        {"nul.bmp", device.arg("nul.bmp", "NUL")},
        {"COM1", device.arg("COM1", "COM1")},
        {"com9.skin", device.arg("com9.skin", "COM9")},
        {"LPT1.skin", device.arg("LPT1.skin", "LPT1")},
        {"lpt9", device.arg("lpt9", "LPT9")},
        {QString::fromUtf8("COM¹.skin"), device.arg(QString::fromUtf8("COM¹.skin"), QString::fromUtf8("COM¹"))},
        // Only the names themselves, before the first dot, are devices.
        {"con_a.bmp", ""},
        {"CONSOLE.skin", ""},
        {"ACON.skin", ""},
        {"COM0.skin", ""},
        {"COM10.skin", ""},
        {"LPT.skin", ""},
        {"skin.con", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowsNameProblem(c.name), c.problem) << c.name.toStdString();
}

// Each folder of a path below its root, in the programs' notation, by the same
// rules; the roots of Windows paths hold no folder's name.
TEST(WindowsNames, FoldersBelowTheRootOfAPath)
{
    // 30 names of 11 characters, 29 separators and "C:/" make 362 characters, beyond the 260 of
    // Windows' classic path limit. The row expects no problem, so length alone is no reason to
    // refuse a path; the assertion below keeps the row from losing its point if the name is
    // shortened.
    const QString longPath = "C:/" + QStringList(30, QString::fromUtf8("Ünïcødé_ten")).join('/');
    ASSERT_GT(longPath.size(), 260);
    // What is skipped as a root is the drive, the server and share, and the "//?/" forms of both:
    // the '?' in "//?/C:/a|b" is not reported, but the '|' below it is. A colon counts as a
    // drive's at the start alone, so "E:" in "D:/x/E:/y" is refused. "." and ".." are steps here
    // and pass, though windowsNameProblem() refuses ".." as a name. Empty parts, as after a last
    // separator, pass too.
    const struct
    {
        QString path;
        QString problem;
    } cases[] = {
        {"C:/Program Files (x86)/Winamp/Skins/Chrome/", ""},
        {"C:", ""},
        {"C:/", ""},
        {"c:Skins", ""},
        {"//server/share/Skins/Chrome", ""},
        {"//server/share", ""},
        {"//?/C:/Skins/Chrome", ""},
        {"//?/UNC/server/share/Skins", ""},
        {"/home/me/out", ""},
        {"out/./sub/../x/", ""},
        {"", ""},
        {QString::fromUtf8("C:/Users/Café/日本語"), ""},
        {longPath, ""},
        {"C:/out/CON/x", "Windows takes \"CON\" for the device CON"},
        {"relative/aux", "Windows takes \"aux\" for the device AUX"},
        {"C:/out/a:b", "\"a:b\" holds ':', which Windows does not allow in a name"},
        {"D:/x/E:/y", "\"E:\" holds ':', which Windows does not allow in a name"},
        {"C:/Skins./Chrome", "\"Skins.\" ends with a dot, which Windows drops from a name"},
        {"//server/share/Skins /Chrome",
         "\"Skins \" ends with a space, which Windows drops from a name"},
        {"//?/C:/a|b", "\"a|b\" holds '|', which Windows does not allow in a name"},
        {"//?/UNC/server/share/why?", "\"why?\" holds '?', which Windows does not allow in a name"},
        // The first folder Windows refuses is told.
        {"C:/a*/nul", "\"a*\" holds '*', which Windows does not allow in a name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowsFolderProblem(c.path), c.problem) << c.path.toStdString();
}

// Gives each test a temporary folder of its own, with root as its path; the tests put files in it
// and look them up by names in another case or notation.
class FindFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test's body from running, so nothing is written
        // under an empty path.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }
    // Tests pass names such as "Sub/Deeper/Main.BMP" without making the folders first, so they
    // count on writeFile() to make them.
    void touch(const QString &relative) { writeFile(root + "/" + relative, "x"); }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FindFile, ExactNameFirstThenAnyCase)
{
    touch("MAIN.BMP");
    // Where names ignore case this writes to MAIN.BMP again and no second file is made. The
    // expectations below hold all the same, as isFound() then ignores case too.
    touch("main.bmp");
    touch("Cbuttons.bmp");
    EXPECT_TRUE(isFound(findFile(root, "main.bmp"), root + "/main.bmp"));
    EXPECT_TRUE(isFound(findFile(root, "MAIN.BMP"), root + "/MAIN.BMP"));
    // No file has exactly this name, so the search falls back to any case. The path returned must
    // carry the name as the folder holds it, not as it was asked for.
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
    // Capitals sort before small letters: "MAIN.bmp" comes before "Main.bmp" by its second letter,
    // and "mAIN.bmp" comes last. It was made second, so taking the first one made would fail here.
    // The fixed order keeps the choice the same whatever order the system lists the folder in.
    EXPECT_TRUE(isFound(findFile(root, "main.bmp"), root + "/MAIN.bmp"));
}

TEST_F(FindFile, FoldersDoNotCountAndLinksAreFollowed)
{
    QDir(root).mkdir("main.bmp");
    // The folder has the very name asked for, so a check for existence alone would wrongly return
    // it.
    EXPECT_EQ(findFile(root, "main.bmp"), std::nullopt);
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links made here are shortcut files, which no program follows";
#endif
    QDir(root).mkdir("MAIN.BMP.d");
    touch("real.bmp");
    ASSERT_TRUE(QFile::link(root + "/real.bmp", root + "/Linked.bmp"));
    EXPECT_TRUE(isFound(findFile(root, "linked.bmp"), root + "/Linked.bmp"));
    ASSERT_TRUE(QFile::link(root + "/gone.bmp", root + "/dangling.bmp"));
    // The link itself is there under the exact name, but its target was not made; following it
    // leads to nothing, and so the lookup finds nothing.
    EXPECT_EQ(findFile(root, "dangling.bmp"), std::nullopt);
}

#ifndef Q_OS_WIN
// What is no folder is found, a FIFO or a device too, so that a reader tells
// why it cannot read it rather than that the skin lacks it.
TEST_F(FindFile, FifosAndDevicesCountAsFiles)
{
    // The FIFO is reached by the search in any case, the device by its exact name, so both ways of
    // finding are covered. The lookup must not open what it finds: opening a FIFO that has no
    // writer for reading would wait.
    ASSERT_TRUE(makeNotAFile(root + "/Main.bmp", NotAFile::Fifo));
    ASSERT_TRUE(makeNotAFile(root + "/text.bmp", NotAFile::Device));
    EXPECT_TRUE(isFound(findFile(root, "main.bmp"), root + "/Main.bmp"));
    EXPECT_TRUE(isFound(findFile(root, "text.bmp"), root + "/text.bmp"));
}
#endif

TEST_F(FindFile, NamesWithEitherSeparatorSearchEachComponent)
{
    touch("Sub/Deeper/Main.BMP");
    // The backslash splits the name on each system here, unlike in typed(), which leaves it alone
    // outside Windows. Each part is matched in any case by itself: "sub" finds Sub, "deeper" finds
    // Deeper in it, and then "main.bmp" finds Main.BMP.
    EXPECT_TRUE(isFound(findFile(root, "sub\\deeper\\main.bmp"), root + "/Sub/Deeper/Main.BMP"));
    EXPECT_TRUE(isFound(findFile(root, "SUB/DEEPER/MAIN.BMP"), root + "/Sub/Deeper/Main.BMP"));
    // The folder Sub matches, but the last part has to be a file.
    EXPECT_EQ(findFile(root, "sub"), std::nullopt);
    EXPECT_EQ(findFile(root, ""), std::nullopt);
    // Passed to the system as a C string this name would end at U+0000 and match Main.BMP, so a
    // name that holds one has to find nothing.
    EXPECT_EQ(findFile(root, QString("sub/deeper/main.bmp") + QChar(0) + "x"), std::nullopt);
}

// A name whose ".." climbs above the folder, by the text alone and after either
// separator, finds nothing there, though a file lies where it leads; one that
// climbs and comes back down stays inside. The lookup's rule for names within
// the folder is unchanged.
TEST_F(FindFile, NamesThatLeadOutOfTheFolderFindNothing)
{
    // It lies right where the names that climb lead, so finding nothing is due to the rule and not
    // to a missing file.
    touch("outside.bmp");
    touch("Skin/main.bmp");
    touch("Skin/Sub/x.bmp");
    const QString skin = root + "/Skin";
    struct Case
    {
        const char *name;
        const char *resolved; // nothing for a name that leads out
        const char *found;    // below the skin's folder; nothing for none
    };
    // The depth is counted along the parts: "sub/../../outside.bmp" goes to 1, 0 and then -1,
    // which is outside, while "Sub/../main.bmp" goes to 1 and 0 and ends as "main.bmp". A
    // separator at the start adds no depth, so "/../outside.bmp" leads out. "..main.bmp" is a
    // plain name that begins with two dots: it resolves, but no such file was made.
    const Case cases[] = {
        {"../outside.bmp", nullptr, nullptr},
        {"..\\outside.bmp", nullptr, nullptr},
        {"sub/../../outside.bmp", nullptr, nullptr},
        {"Sub\\..\\..\\outside.bmp", nullptr, nullptr},
        {"./../outside.bmp", nullptr, nullptr},
        {"/../outside.bmp", nullptr, nullptr},
        {"..", nullptr, nullptr},
        {"Sub/../main.bmp", "main.bmp", "main.bmp"},
        {"./main.bmp", "main.bmp", "main.bmp"},
        {"Sub/./x.bmp", "Sub/x.bmp", "Sub/x.bmp"},
        {"Sub\\..\\Sub\\x.bmp", "Sub/x.bmp", "Sub/x.bmp"},
        {"..main.bmp", "..main.bmp", nullptr},
        {"main.bmp", "main.bmp", "main.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // The two functions must agree on each name: leadsOutside() is true exactly where
        // resolvedBelow() gives nothing.
        EXPECT_EQ(leadsOutside(name), c.resolved == nullptr);
        EXPECT_EQ(resolvedBelow(name), c.resolved ? std::optional<QString>(QString::fromUtf8(c.resolved))
                                                  : std::nullopt);
        const std::optional<QString> found = findFile(skin, name);
        if (c.found) {
            ASSERT_TRUE(found.has_value());
            // Compared as canonical paths, because findFile() is free to return the path with or
            // without the "." and ".." of the name, and in the case of the name or of the folder.
            EXPECT_EQ(QFileInfo(*found).canonicalFilePath(),
                      QFileInfo(skin + "/" + c.found).canonicalFilePath());
        } else
            EXPECT_EQ(found, std::nullopt);
    }
}

// Lays out a program folder, a home folder and Program Files folders inside one temporary folder,
// so that the search can be tested on each system without touching the real ones. Only home is
// made beforehand; a test makes the other folders as it needs them, and each one made changes
// which place wins.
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

    // Must stay above program and home: members are initialised in the order they are declared,
    // and both call at(), which reads dir.
    QTemporaryDir dir;
    const QString program = at("program");
    const QString home = at("home");
};

// The Program Files folders as Windows names them, 64-bit first, and one more
// that is no Program Files folder of the system.
TEST_F(DefaultSkinsFolder, WinampInTheFirstProgramFolderThatHasItThenDemoSkinsThenHome)
{
    const QStringList programFiles{at("Program Files"), at("Program Files (x86)")};
    // None of the places before it exists yet, so the home folder is left as the last resort. The
    // result ends in a separator, here and for each other place.
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home), home + "/"));
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, {}, home), home + "/"));

    mkpath("program/Skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home), program + "/Skins/"));

    // Winamp is a 32-bit program; the installer's case is kept.
    mkpath("Program Files (x86)/WINAMP/skins");
    // The first Program Files folder has no Winamp, so the search goes on to the second, and
    // finding it there outranks the program's own Skins folder made above.
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home),
                        at("Program Files (x86)/WINAMP/skins/")));

    mkpath("Program Files/Winamp/Skins");
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, programFiles, home),
                        at("Program Files/Winamp/Skins/")));
    // The same folders on disk with the list turned round: the order of the list decides, not the
    // folders' names.
    EXPECT_TRUE(isFound(defaultSkinsFolder(program, {programFiles[1], programFiles[0]}, home),
                        at("Program Files (x86)/WINAMP/skins/")));
}

TEST_F(DefaultSkinsFolder, AFileNamedLikeTheFolderDoesNotCount)
{
    mkpath("Program Files/Winamp");
    // A file stands where the Skins folder would be. The search must pass over it and go on to the
    // program's own folder, which is found although its name is in small letters here.
    writeFile(at("Program Files/Winamp/Skins"), "x");
    mkpath("program/skins");
    EXPECT_TRUE(
        isFound(defaultSkinsFolder(program, {at("Program Files")}, home), program + "/skins/"));
}

TEST_F(DefaultSkinsFolder, TheWinePrefixHoldsItsProgramFilesInAnyCase)
{
    const QString wine = at("wine");
    // The prefix does not exist yet, which gives an empty list and no made-up path.
    EXPECT_EQ(winePrefixProgramFiles(wine), QStringList());
    mkpath("wine/Drive_C/program files");
    ASSERT_EQ(winePrefixProgramFiles(wine).size(), 1);
    EXPECT_TRUE(isFound(winePrefixProgramFiles(wine).value(0), at("wine/Drive_C/program files")));

    mkpath("wine/Drive_C/program files/WINAMP/skins");
    // The list goes straight into defaultSkinsFolder(), and each step below the prefix is matched
    // whatever its case: Drive_C, "program files", WINAMP and skins. The path returned keeps them
    // as they are on disk.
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
    // This also shows that the folder comes without a separator at its end, since lastComponent()
    // would otherwise give empty text.
    EXPECT_TRUE(lastComponent(folders[0]).startsWith("Program Files", Qt::CaseInsensitive))
        << folders[0].toStdString();
}
#endif

} // namespace

// Bytes that are no valid UTF-8 are shown with each bad byte escaped and every
// valid sequence as it reads; valid UTF-8 of any length gives nothing, up to
// the edges of what UTF-8 allows.
TEST(ShownIfNotUtf8, EscapesTheBytesOfNoValidSequence)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Nothing and an empty text are different answers: valid bytes, the empty ones included,
        // must give std::nullopt, so that the caller can tell that no escaping was needed.
        std::optional<QString> shown;
    };
    // A sequence that is not valid has each of its bytes escaped by itself: E0 A0 80 is accepted,
    // but E0 9F BF becomes three escapes. One that is cut short leaves what follows alone, so E2
    // 82 before "x" gives two escapes and then the "x". The stray byte's literal is split before
    // its "b" because "b" is a hexadecimal digit and would be read as part of the escape.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"ASCII", "skins/Chrome", std::nullopt},
        {"two, three and four bytes", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},
        {"the last code point", "\xF4\x8F\xBF\xBF", std::nullopt},
        {"the first of three bytes", "\xE0\xA0\x80", std::nullopt},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", std::nullopt},
        {"Windows-1252", "skins/Caf\xE9", QString("skins/Caf\\xE9")},
        {"a byte that never starts one", "\xFF", QString("\\xFF")},
        {"a stray continuation", "a\x80" "b", QString("a\\x80b")},
        {"cut short at the end", "ok\xE2\x82", QString("ok\\xE2\\x82")},
        {"cut short by ASCII", "\xE2\x82x", QString("\\xE2\\x82x")},
        {"overlong", "\xC0\xAF", QString("\\xC0\\xAF")},
        {"overlong of three bytes", "\xE0\x9F\xBF", QString("\\xE0\\x9F\\xBF")},
        {"a surrogate", "\xED\xA0\x80", QString("\\xED\\xA0\\x80")},
        {"past the last code point", "\xF4\x90\x80\x80", QString("\\xF4\\x90\\x80\\x80")},
        {"valid around a bad byte", "\xC3\xBC\xFE\xC3\xA9", QString::fromUtf8("\xC3\xBC\\xFE\xC3\xA9")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownIfNotUtf8(c.bytes), c.shown) << c.name;
}
