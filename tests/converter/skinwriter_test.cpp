/*
 * Checks the rules by which a skin is saved as three files: a .skin text file and two bitmaps
 * ending in _a.bmp and _b.bmp. Plain tests call the free functions that derive the template's path
 * and the default skin name and that judge names and destinations. The others go through the
 * fixture SkinWriterTest, whose save() gives a name, a folder and two canvases to a new SkinWriter
 * and collects what it announces. There the template beside the import file supplies the text of
 * the .skin file, with its fourth line replaced by the bitmaps' names. The order under test is
 * name and destination first, then the template, then the three files as one set, and the message
 * last.
 */
#include "converter/save/skinwriter.h"
#include "converter/text/wording.h"
#include "common/paths.h"
#include "picture/picture.h"
#include "support/systemreasons.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using converter::SaveStatus;
using converter::SkinWriter;
using picture::Canvas;

namespace {

TEST(TemplateFor, NameUpToTheFirstDotThenSkin)
{
    struct Case
    {
        const char *importFile, *templateFile;
    };
    for (const Case c : {Case{"/app/winamp.imp", "/app/winamp.skin"},
                         Case{"/app/a.b.imp", "/app/a.skin"},
                         Case{"/app/noext", "/app/skin"},
                         Case{"/app/.hidden.imp", "/app/.skin"},
                         Case{"winamp.imp", "winamp.skin"},
                         Case{"../data/x.imp", "../data/x.skin"},
                         Case{"/my.folder/winamp.imp", "/my.folder/winamp.skin"}})
        EXPECT_EQ(converter::templateFor(c.importFile), c.templateFile) << c.importFile;
}

// Import files as Windows names them, in its notation, with '/' and with both,
// wherever the program lives: folders with dots in their names are passed over,
// and the name is cut at its own first dot. The same on every system: Windows'
// notation is read as typed() reads it there.
TEST(TemplateFor, WindowsPathsGiveTheTemplateBesideTheFile)
{
    struct Case
    {
        const char *importFile, *templateFile;
    };
    // Notations are paired so that the backslash and slash forms of one path must give the same
    // result, which is written with '/' throughout. A cut at the first dot of the whole path would
    // fail here: C:\a.b\x.y.imp would become C:/a.skin instead of C:/a.b/x.skin.
    for (const Case c :
         {Case{"C:\\Users\\john.smith\\AppData\\Local\\Programs\\Trelvane\\winamp.imp",
               "C:/Users/john.smith/AppData/Local/Programs/Trelvane/winamp.skin"},
          Case{"C:/Users/john.smith/AppData/Local/Programs/Trelvane/winamp.imp",
               "C:/Users/john.smith/AppData/Local/Programs/Trelvane/winamp.skin"},
          Case{"D:\\trelvane-1.0\\x.imp", "D:/trelvane-1.0/x.skin"},
          Case{"D:/trelvane-1.0/x.imp", "D:/trelvane-1.0/x.skin"},
          Case{"C:\\a.b\\x.y.imp", "C:/a.b/x.skin"},
          Case{"C:/a.b/x.y.imp", "C:/a.b/x.skin"},
          Case{"C:\\a.b/c.d\\x.y.imp", "C:/a.b/c.d/x.skin"},
          Case{"C:\\users\\john.smith\\Skin Tools – Ünï\\trelvane-1.0\\winamp.imp",
               "C:/users/john.smith/Skin Tools – Ünï/trelvane-1.0/winamp.skin"},
          Case{"\\\\server\\share.1\\imports\\winamp.imp", "//server/share.1/imports/winamp.skin"},
          Case{"C:\\a.b\\noext", "C:/a.b/skin"},
          Case{"C:\\a.b\\.hidden.imp", "C:/a.b/.skin"},
          Case{"..\\data.1\\x.imp", "../data.1/x.skin"}}) {
        // Read as UTF-8 explicitly because one of the folders has a dash and letters outside
        // ASCII.
        const QString given = QString::fromUtf8(c.importFile);
        const QString wanted = QString::fromUtf8(c.templateFile);
        SCOPED_TRACE(given.toStdString());
        // templateFor() gets the path after its backslashes have been turned into '/', so this
        // check runs the same on each system.
        EXPECT_EQ(converter::templateFor(common::fromWindowsNotation(given)), wanted);
#ifdef Q_OS_WIN
        EXPECT_EQ(converter::templateFor(common::typed(given)), wanted);
#endif
    }
}

// Whether an extension is dropped depends on what the path is on disk, so real files and a real
// folder are made first. Without them Chrome.wsz the file and Folder.wsz the folder could not be
// told apart.
TEST(DefaultSkinName, PackedSkinsLoseTheirExtension)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/Chrome.wsz", "x");
    writeFile(dir.path() + "/Old.Style.ZIP", "x");
    QDir(dir.path()).mkdir("Folder.wsz");
    EXPECT_EQ(converter::defaultSkinName(dir.path() + "/Chrome.wsz"), "Chrome");
    // A trailing separator must not make the packed file pass for a folder: it is set aside before
    // the extension is looked at.
    EXPECT_EQ(converter::defaultSkinName(dir.path() + "/Chrome.wsz/"), "Chrome");
    // The extension is matched whatever its case, and only the last one goes: Old.Style.ZIP keeps
    // the dot inside its name.
    EXPECT_EQ(converter::defaultSkinName(dir.path() + "/Old.Style.ZIP"), "Old.Style");
    // A folder that happens to be called so keeps its whole name.
    EXPECT_EQ(converter::defaultSkinName(dir.path() + "/Folder.wsz"), "Folder.wsz");
}

// Paths like these need not exist: the name comes from the text alone. Trailing separators, one or
// several, are skipped before the last component is taken, so "/" and the empty path leave nothing
// and give an empty name.
TEST(DefaultSkinName, LastComponentIgnoringTrailingSeparators)
{
    struct Case
    {
        const char *folder, *name;
    };
    for (const Case c : {Case{"skins/Chrome", "Chrome"}, Case{"skins/Chrome/", "Chrome"},
                         Case{"skins/Chrome//", "Chrome"}, Case{"Chrome", "Chrome"},
                         Case{"/", ""}, Case{"", ""}, Case{"/a b/Ünï", "Ünï"}})
        EXPECT_EQ(converter::defaultSkinName(c.folder), c.name) << c.folder;
}

// The one rule for skin names. Each refused name is shown quoted, with its
// control characters escaped, so that the text stays on one line.
TEST(SkinNameProblem, NamesTheSkinFileOrWindowsCannotHoldAreRefused)
{
    // One name and the verdict expected for it. The last field is a fragment the reason must
    // contain, not the whole text, so many entries give only the telling words.
    struct Case
    {
        QString name;
        std::optional<SaveStatus> refused; // nothing: the name is fine
        const char *says = "";
    };
    const auto allowed = [](const QString &name) { return Case{name, std::nullopt}; };
    const auto refused = [](const QString &name, const char *says) {
        return Case{name, SaveStatus::NameNotAllowed, says};
    };
    // Two literals are written with care. The name with a zero in it is given its length, 8, since
    // a conversion that looks for the end of the string would stop after "nul". The literal
    // "a\x01" is closed before the b because \x takes all the hexadecimal digits that follow, and
    // b is one of them. Entries with two faults settle which one is told, as in the last, where
    // the comma wins over the letters Windows-1252 lacks.
    const std::vector<Case> cases = {
        allowed(""), allowed("Chrome"), allowed("My Skin"), allowed(QString::fromUtf8("Café€")),
        allowed("a.b"), allowed(".hidden"), allowed("-dash #1 'q'"), allowed("Ironbark 2.91"),
        // Device names only as they stand, before any extension.
        allowed("CONSOLE"), allowed("XCON"), allowed("NULL"), allowed("CON_a"), allowed("COM"),
        allowed("COM0"), allowed("COM10"), allowed("LPT0"), allowed("LPT10"), allowed("COMA"),
        allowed(QString::fromUtf8("a\u00a0")), // a no-break space is no blank Windows drops
        refused("My,Skin", R"(the skin name "My,Skin" has a comma)"),
        refused(",", "has a comma"),
        refused("evil\nname", R"(the skin name "evil\nname" has a line end)"),
        refused("a\rb", R"("a\rb" has a line end)"),
        // Windows forbids U+0000 to U+001F in names; DEL and the C1 controls it
        // allows, and they are refused for the skin file's line alone.
        refused("tab\there", R"(the skin name "tab\there" has a control character, which Windows does not allow in file names)"),
        refused(QString::fromLatin1("nul\0byte", 8), R"("nul\x00byte" has a control character, which Windows does not allow)"),
        refused("esc\x1b[31m", R"("esc\x1b[31m" has a control character, which Windows does not allow)"),
        refused("unit\x1f", R"("unit\x1f" has a control character, which Windows does not allow)"),
        refused("del\x7f", R"(the skin name "del\x7f" has a control character, which the skin file's line naming its bitmaps cannot hold)"),
        refused(QString::fromUtf8("c1\u0080"), R"("c1\x80" has a control character, which the skin file's line)"),
        refused(QString::fromUtf8("c1\u0085"), R"("c1\x85" has a control character, which the skin file's line)"),
        refused(QString::fromUtf8("c1\u009f"), R"("c1\x9f" has a control character, which the skin file's line)"),
        // The first control character gives the reason.
        refused(QString::fromUtf8("a\u0085b\x01"), "which the skin file's line"),
        refused(QString::fromUtf8("a\x01" "b\u0085"), "which Windows does not allow"),
        refused("a<b", R"(the skin name "a<b" cannot be used: "a<b" holds '<', which Windows does not allow)"),
        refused("a>b", "holds '>'"), refused("a:b", "holds ':'"), refused("a\"b", "holds '\"'"),
        refused("a/b", "holds '/'"), refused("a\\b", "holds '\\'"), refused("a|b", "holds '|'"),
        refused("a?b", "holds '?'"), refused("a*b", "holds '*'"),
        refused("Skin.", R"(the skin name "Skin." cannot be used: "Skin." ends with a dot)"),
        refused(".", "ends with a dot"), refused("...", "ends with a dot"),
        refused("Skin ", R"(the skin name "Skin " cannot be used: "Skin " ends with a space)"),
        refused(" ", "ends with a space"),
        refused("CON", R"(the skin name "CON" cannot be used: Windows takes "CON" for the device CON)"),
        refused("con", "for the device"), refused("Con.txt", "for the device"),
        refused("NUL.tar.gz", "for the device"), refused("CON .skin", "for the device"),
        refused("PRN", "for the device"), refused("aux", "for the device"), refused("Nul", "for the device"),
        refused("COM1", "for the device"), refused("com9", "for the device"),
        refused("LPT1", "for the device"), refused("lpt9.x", "for the device"),
        refused(QString::fromUtf8("COM\u00b9"), "for the device"),
        refused(QString::fromUtf8("LPT\u00b3"), "for the device"),
        {QString::fromUtf8("日本"), SaveStatus::NameNotWindows1252,
         "the skin name 日本 has letters that Windows-1252 cannot write"},
        {QString::fromUtf8("Ĉaŭ"), SaveStatus::NameNotWindows1252, "Windows-1252"},
        // What the skin file cannot hold comes first.
        refused(QString::fromUtf8("日本,x"), "has a comma"),
    };
    for (const Case &c : cases) {
        const std::string shown = c.name.toStdString();
        const auto problem = converter::skinNameProblem(c.name);
        // This has to be an ASSERT: once both sides agree on whether there is a problem, the
        // dereferences of problem and c.refused below are valid.
        ASSERT_EQ(problem.has_value(), c.refused.has_value()) << shown;
        if (!problem)
            continue;
        EXPECT_EQ(problem->status, *c.refused) << shown;
        EXPECT_TRUE(problem->reason.contains(QString::fromUtf8(c.says)))
            << shown << ": " << problem->reason.toStdString();
        // The reason quotes the name, so a raw control character from it would turn up here. The
        // escapes, such as \x1b, are made of ordinary characters and pass.
        for (const QChar ch : problem->reason)
            EXPECT_NE(ch.category(), QChar::Other_Control) << shown;
    }
    // Every control character (but the line ends, told as such) is refused, and
    // Windows is named as the reason for those Windows forbids alone.
    for (char16_t code = 0; code < 0x100; ++code) {
        // The characters in this category are U+0000 to U+001F and U+007F to U+009F, 65 in all, so
        // stopping at 0x100 misses none. Less the two line ends, 63 are tried.
        if (QChar(code).category() != QChar::Other_Control || code == u'\r' || code == u'\n')
            continue;
        const auto problem = converter::skinNameProblem(QStringLiteral("Skin") + QChar(code));
        ASSERT_TRUE(problem.has_value()) << int(code);
        EXPECT_EQ(problem->status, SaveStatus::NameNotAllowed) << int(code);
        // The comparison works both ways: for 0x1f the reason must name Windows, and for 0x7f it
        // must not.
        EXPECT_EQ(problem->reason.contains(QStringLiteral("Windows")), code < 0x20)
            << int(code) << ": " << problem->reason.toStdString();
    }
}

// Gives each test its own temporary folder, with an import file and its template in app and an
// empty destination in out. GoogleTest builds a new fixture for each test, so files and messages
// do not pass from one test to the next, though they do add up over several saves within one.
class SkinWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        importFile = dir.path() + "/app/winamp.imp";
        dest = dir.path() + "/out";
        QDir().mkpath(dest);
        writeFile(importFile, "R2,main.bmp\r\n");
        // The fourth line is the one a save replaces. Its placeholder names must therefore not
        // appear in a written skin file, while the lines around it must come through unchanged.
        setTemplate("[skin]\r\nname=x\r\nversion=1\r\nplaceholder_a.bmp,placeholder_b.bmp\r\n"
                    "play=a,0,0,23,18\r\nstop=a,23,0,23,18\r\n");
        // The two pictures differ in size and pattern, so bitmaps written under each other's names
        // would fail the image comparisons.
        a.setPicture(picture::Picture(patternImage(30, 20, 1)));
        b.setPicture(picture::Picture(patternImage(10, 40, 2)));
    }

    // The path is the one templateFor() derives from importFile, winamp.imp giving winamp.skin. If
    // importFile changes, this has to change with it, or the writer will look for another file.
    void setTemplate(const QByteArray &text) { writeFile(dir.path() + "/app/winamp.skin", text); }

    // Uses a new SkinWriter for each call, so a second save in a test knows of the first only
    // through the files on disk. The canvases, the import file and windowsNames are read from the
    // fixture at the time of the call, and a test changes them beforehand to change the save.
    converter::SaveResult save(const QString &name, const QString &destination)
    {
        SkinWriter writer;
        writer.setDestination(destination);
        writer.setSkinName(name);
        writer.setImportFile(importFile);
        // The lambda holds a pointer to the fixture, which outlives the local writer.
        writer.setNotify([this](const QString &text) { messages.push_back(text); });
        writer.setWindowsNames(windowsNames);
        return writer.save(a, b);
    }

    // The tests count on a sorted list that includes names starting with a dot, such as .skin, and
    // leaves out folders. That is why a folder put in the way of a file does not show up in it.
    QStringList filesIn(const QString &folder) const
    {
        return folderFiles(folder);
    }

    QTemporaryDir dir;
    QString importFile;
    QString dest;
    Canvas a{{275, 348}, Qt::red};
    Canvas b{{275, 116}, Qt::yellow};
    // Grows with each announcement and is not cleared between saves, so its size counts the
    // successful saves of a test.
    std::vector<QString> messages;
    // Starts as the platform's own rule. A test sets it to try the other rule without running on
    // another system.
    bool windowsNames = common::kWindowsNames;
};

TEST_F(SkinWriterTest, WritesSkinFileAndBothBitmaps)
{
    const auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::Saved);
    EXPECT_EQ(filesIn(dest), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(readFile(dest + "/Chrome.skin"),
              "[skin]\r\nname=x\r\nversion=1\r\nChrome_a.bmp,Chrome_b.bmp\r\n"
              "play=a,0,0,23,18\r\nstop=a,23,0,23,18\r\n");
    // The bitmaps are compared by their pixels after loading them again, not by their bytes, so
    // the test does not depend on how the file is laid out.
    EXPECT_EQ(picture::Picture::load(dest + "/Chrome_a.bmp")->image(), a.image());
    EXPECT_EQ(picture::Picture::load(dest + "/Chrome_b.bmp")->image(), b.image());
    EXPECT_EQ(messages, std::vector<QString>{"Skin saved!"});
}

// A save, as the window makes it, removes what writers that died left in the
// folder (a viewer's write-back beside its archive, here) and keeps what live
// ones are writing.
TEST_F(SkinWriterTest, ASaveRemovesWhatDeadWritersLeftThere)
{
    writeFile(dest + "/Chrome.wsz", "the archive");
    const WritersBeside writers(dest + "/Chrome.wsz");
    // Failures recorded so far, those of the setup above included, end the test here. Otherwise a
    // folder that was never prepared properly could give a misleading result below.
    ASSERT_FALSE(HasFailure());
    const auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::Saved);
    EXPECT_EQ(readFile(writers.live()), WritersBeside::beingWritten());
    // The comparison is exact, so a leftover of a dead writer would show as an extra name and a
    // removed live file as a missing one. The list is sorted because it is joined from two parts,
    // while filesIn() gives its names in order.
    QStringList expected = writers.kept() + QStringList{"Chrome.skin", "Chrome.wsz", "Chrome_a.bmp", "Chrome_b.bmp"};
    expected.sort();
    EXPECT_EQ(filesIn(dest), expected);
}

TEST_F(SkinWriterTest, TemplateLinesCopiedByteForByteWithCrLf)
{
    struct Case
    {
        const char *name;
        QByteArray templateText, skinText;
    };
    // Line ends are the only thing made uniform: bare line feeds become CR LF, and a last line
    // without an end gets one. The bitmaps' names replace line four and are never added, so a
    // template of two lines stays at two and an empty one gives an empty file. Blank lines count:
    // with five of them, the fourth is the one replaced.
    const std::vector<Case> cases = {
        {"FewerThanFour", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"ExactlyFour", "1\r\n2\r\n3\r\n4\r\n", "1\r\n2\r\n3\r\nS_a.bmp,S_b.bmp\r\n"},
        {"BareLineFeeds", "1\n2\n3\n4\n5\n", "1\r\n2\r\n3\r\nS_a.bmp,S_b.bmp\r\n5\r\n"},
        {"NoFinalLineEnd", "1\r\n2\r\n3\r\n4\r\nlast", "1\r\n2\r\n3\r\nS_a.bmp,S_b.bmp\r\nlast\r\n"},
        {"BlankLinesCount", "\r\n\r\n\r\n\r\n\r\n", "\r\n\r\n\r\nS_a.bmp,S_b.bmp\r\n\r\n"},
        {"HighBytesAndTabsKept", "\xe9\t\xff\r\n2\r\n3\r\n4\r\n", "\xe9\t\xff\r\n2\r\n3\r\nS_a.bmp,S_b.bmp\r\n"},
        {"Empty", "", ""},
    };
    // All cases save under the name S, so each also has to replace the longer or shorter skin file
    // of the one before.
    for (const Case &c : cases) {
        setTemplate(c.templateText);
        EXPECT_TRUE(save("S", dest).saved()) << c.name;
        EXPECT_EQ(readFile(dest + "/S.skin"), c.skinText) << c.name;
    }
}

// The same name is written in two ways: as Windows-1252 bytes inside the skin file, and as Unicode
// in the names of the files on disk. For Café the line holds the single byte 0xE9 where UTF-8
// would need two.
TEST_F(SkinWriterTest, LineFourNamesTheBitmapsInTheWindowsCodePage)
{
    struct Case
    {
        const char *name;
        QByteArray lineFour;
    };
    // é is one byte in both single-byte code pages; € exists in Windows-1252 alone.
    const std::vector<Case> cases = {
        {"Café", "Caf\xe9_a.bmp,Caf\xe9_b.bmp"},
        {"€uro", "\x80uro_a.bmp,\x80uro_b.bmp"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(save(name, dest).saved()) << c.name;
        // Splitting at the line feed leaves the carriage return at the end of each piece, hence
        // the "\r" added to the expected text. Index 3 is line four.
        const QList<QByteArray> lines = readFile(dest + "/" + name + ".skin").split('\n');
        ASSERT_GE(lines.size(), 4) << c.name;
        EXPECT_EQ(lines[3], c.lineFour + "\r") << c.name;
        EXPECT_TRUE(QFile::exists(dest + "/" + name + "_a.bmp")) << c.name;
    }
}

// Makes 40000 lines, 468890 bytes in all, so a copy that stops after one buffer would be noticed.
// Line four is replaced and not added, so the count stays at 40000 and the last line is still
// number 39999.
TEST_F(SkinWriterTest, LongTemplateCopiedWhole)
{
    QByteArray text;
    for (int i = 0; i < 40000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    setTemplate(text);
    ASSERT_TRUE(save("Long", dest).saved());
    const QByteArray written = readFile(dest + "/Long.skin");
    EXPECT_EQ(written.count("\r\n"), 40000);
    EXPECT_TRUE(written.endsWith("line 39999\r\n"));
    EXPECT_EQ(filesIn(dest).size(), 3);
}

#if defined(Q_OS_LINUX)
// A template is read until it gives no more, not up to the size the system
// tells of it: the files of /proc tell none, as a size that cannot be had (an
// I/O error) tells none, and the skin file was then saved empty. The limits of
// the process read the same each time.
TEST_F(SkinWriterTest, TemplateWhoseSizeTheSystemDoesNotTellIsCopiedWhole)
{
    const QString templateFile = dir.path() + "/app/winamp.skin";
    // The regular template has to go first, since a link cannot be made under a name already
    // taken.
    ASSERT_TRUE(QFile::remove(templateFile));
    ASSERT_TRUE(QFile::link("/proc/self/limits", templateFile));
    // Confirms the premise: if the system did tell a size here, the test would prove nothing about
    // reading without one.
    ASSERT_EQ(QFileInfo(templateFile).size(), 0);
    const QList<QByteArray> lines = readFile("/proc/self/limits").split('\n');
    ASSERT_GT(lines.size(), 5);
    QByteArray expected;
    // The text ends in a line feed, so the split leaves an empty last piece, and stopping at i + 1
    // keeps it from becoming an extra blank line. The piece at index 3 is the line the save
    // replaces.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        expected += (i == 3 ? QByteArray("Proc_a.bmp,Proc_b.bmp") : lines[i]) + "\r\n";

    ASSERT_TRUE(save("Proc", dest).saved());
    EXPECT_EQ(readFile(dest + "/Proc.skin"), expected);
    // The warning about the template must go by its contents too: a reported size of 0 is no
    // reason for one when the lines are there.
    EXPECT_FALSE(converter::templateShortWarning(templateFile).has_value());
}
#endif

TEST_F(SkinWriterTest, DestinationWithOrWithoutSeparatorAndEmptyName)
{
    ASSERT_TRUE(save("X", dest).saved());
    const QByteArray first = readFile(dest + "/X_a.bmp");
    // With the separator already there, the same three files must be written again, not others
    // beside them.
    ASSERT_TRUE(save("X", dest + "/").saved());
    EXPECT_EQ(readFile(dest + "/X_a.bmp"), first);
    EXPECT_EQ(filesIn(dest), QStringList({"X.skin", "X_a.bmp", "X_b.bmp"}));

    const QString other = dir.path() + "/empty";
    QDir().mkpath(other);
    // An empty name is allowed, and the files are then called by their endings alone. Line four
    // follows the same rule and reads "_a.bmp,_b.bmp".
    ASSERT_TRUE(save("", other).saved());
    EXPECT_EQ(filesIn(other), QStringList({".skin", "_a.bmp", "_b.bmp"}));
    EXPECT_TRUE(readFile(other + "/.skin").contains("\r\n_a.bmp,_b.bmp\r\n"));
}

TEST_F(SkinWriterTest, SavingAgainOverwritesTheSameFiles)
{
    ASSERT_TRUE(save("Chrome", dest).saved());
    // Only the first canvas changes between the saves, so finding the 5 by 5 picture afterwards
    // shows that the old bitmap was really replaced.
    a.setPicture(picture::Picture(patternImage(5, 5, 7)));
    ASSERT_TRUE(save("Chrome", dest).saved());
    EXPECT_EQ(filesIn(dest), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(picture::Picture::load(dest + "/Chrome_a.bmp")->image(), patternImage(5, 5, 7));
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(SkinWriterTest, MissingTemplateWritesNothingAndSaysNothing)
{
    QFile::remove(dir.path() + "/app/winamp.skin");
    const auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::TemplateUnreadable);
    // The result names the file that failed, here the template and not the skin file that was to
    // be written.
    EXPECT_EQ(result.file, dir.path() + "/app/winamp.skin");
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinWriterTest, NameWindows1252CannotWriteIsRefusedBeforeAnything)
{
    for (const char *name : {"Ĉaŭ", "日本", "Snow☃"}) {
        const auto result = save(QString::fromUtf8(name), dest);
        EXPECT_EQ(result.status, SaveStatus::NameNotWindows1252) << name;
        // A refused name is still reported with the path its skin file would have had, although
        // nothing was created there.
        EXPECT_EQ(result.file, dest + "/" + QString::fromUtf8(name) + ".skin") << name;
        EXPECT_TRUE(result.reason.contains("Windows-1252")) << name;
    }
    // Even with the template missing: the name is what is wrong.
    QFile::remove(dir.path() + "/app/winamp.skin");
    EXPECT_EQ(save(QString::fromUtf8("Ĉaŭ"), dest).status, SaveStatus::NameNotWindows1252);
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinWriterTest, NameTheSkinFileOrWindowsCannotHoldIsRefusedBeforeAnything)
{
    for (const char *name : {"My,Skin", "evil\nname", "a:b", "CON", "Skin."}) {
        const auto result = save(QString::fromUtf8(name), dest);
        EXPECT_EQ(result.status, SaveStatus::NameNotAllowed) << name;
        // For a refused name the message shown is the reason itself, with no text added around it.
        EXPECT_EQ(english(converter::saveFailureMessage(result)), result.reason) << name;
        EXPECT_FALSE(result.reason.isEmpty()) << name;
    }
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());
    // The same writer saves a name that is fine.
    EXPECT_TRUE(save("My Skin", dest).saved());
    EXPECT_EQ(filesIn(dest), QStringList({"My Skin.skin", "My Skin_a.bmp", "My Skin_b.bmp"}));
}

// Destinations are held to Windows' rules on Windows, and to the system's own
// answer elsewhere; skin names, made for Windows, everywhere.
TEST(SkinNames, DestinationsHeldToWindowsRulesOnWindowsOnly)
{
#ifdef Q_OS_WIN
    EXPECT_TRUE(common::kWindowsNames);
#else
    EXPECT_FALSE(common::kWindowsNames);
#endif
    EXPECT_EQ(converter::destinationProblem("C:/out/CON", false), "");
    EXPECT_EQ(converter::destinationProblem("C:/out/CON", true),
              "the destination " + QDir::toNativeSeparators("C:/out/CON")
                  + " cannot be used: Windows takes \"CON\" for the device CON");
}

// A skin name Windows would refuse or change, or with Windows' rules a
// destination it would, stops the save before anything is written, the
// template unread: the name is what is wrong.
TEST_F(SkinWriterTest, WithWindowsRulesForbiddenNamesAreRefusedBeforeAnything)
{
    // Turned on by hand so that Windows' rules for destinations are tested on the other systems as
    // well.
    windowsNames = true;
    const QString skinName = "the skin name %1 cannot be used: ";
    const QString destination = "the destination %1 cannot be used: ";
    // The three destinations show that the whole path is examined, not its end alone: in Skins./x
    // the fault lies in a folder in the middle. The device is told in capitals even when the name
    // is not, so lpt1.old is taken for LPT1.
    const struct
    {
        QString name;
        QString destination;
        SaveStatus status;
        QString reason;
    } cases[] = {
        {"a:b", dest, SaveStatus::NameNotAllowed,
         skinName.arg("\"a:b\"") + "\"a:b\" holds ':', which Windows does not allow in a name"},
        {"sub\\x", dest, SaveStatus::NameNotAllowed,
         skinName.arg("\"sub\\x\"") + "\"sub\\x\" holds '\\', which Windows does not allow in a name"},
        {"CON", dest, SaveStatus::NameNotAllowed,
         skinName.arg("\"CON\"") + "Windows takes \"CON\" for the device CON"},
        {"lpt1.old", dest, SaveStatus::NameNotAllowed,
         skinName.arg("\"lpt1.old\"") + "Windows takes \"lpt1.old\" for the device LPT1"},
        {"Chrome.", dest, SaveStatus::NameNotAllowed,
         skinName.arg("\"Chrome.\"") + "\"Chrome.\" ends with a dot, which Windows drops from a name"},
        {"Chrome", dest + "/CON", SaveStatus::DestinationRefused,
         destination.arg(QDir::toNativeSeparators(dest + "/CON"))
             + "Windows takes \"CON\" for the device CON"},
        {"Chrome", dest + "/Skins./x", SaveStatus::DestinationRefused,
         destination.arg(QDir::toNativeSeparators(dest + "/Skins./x"))
             + "\"Skins.\" ends with a dot, which Windows drops from a name"},
        {"Chrome", dest + "/Skins ", SaveStatus::DestinationRefused,
         destination.arg(QDir::toNativeSeparators(dest + "/Skins "))
             + "\"Skins \" ends with a space, which Windows drops from a name"},
    };
    // With no template, a save that read it before judging the names would end in
    // TemplateUnreadable, and the status checks below would fail. This is how the order is proved.
    QFile::remove(dir.path() + "/app/winamp.skin");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.destination.toStdString());
        const auto result = save(c.name, c.destination);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(english(converter::saveFailureMessage(result)), c.reason);
    }
    // Looks for folders and hidden entries too, unlike filesIn(), so that a refused destination
    // created by mistake would be found.
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(messages.empty());

    // The template is put back for the names that only resemble devices, since these saves must go
    // through to the end.
    setTemplate("1\r\n2\r\n3\r\n4\r\n");
    for (const char *name : {"con_a", "CONSOLE", "COM0"}) {
        ASSERT_TRUE(save(name, dest).saved()) << name;
        EXPECT_TRUE(QFile::exists(dest + "/" + name + ".skin")) << name;
    }
#ifndef Q_OS_WIN
    // Elsewhere the system's rules are the only ones.
    windowsNames = false;
    ASSERT_TRUE(QDir().mkpath(dest + "/CON"));
    ASSERT_TRUE(save("Chrome", dest + "/CON").saved());
    EXPECT_TRUE(QFile::exists(dest + "/CON/Chrome_b.bmp"));
#endif
}

TEST_F(SkinWriterTest, FailuresCarryTheSystemsReason)
{
    QFile::remove(dir.path() + "/app/winamp.skin");
    // Follows the removal of the template, so the reason has to be the system's own words for a
    // file that is not there.
    EXPECT_EQ(save("Chrome", dest).reason, systemReason(SystemFailure::NoSuchFile));
    setTemplate("1\r\n");
    // A folder under the bitmap's name makes it impossible to place the file.
    QDir(dest).mkdir("Chrome_a.bmp");
    const auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::BitmapAUnwritable);
    EXPECT_FALSE(result.reason.isEmpty());
}

TEST_F(SkinWriterTest, MissingDestinationWritesNothing)
{
    const auto result = save("Chrome", dir.path() + "/no/such/folder");
    EXPECT_EQ(result.status, SaveStatus::SkinFileUnwritable);
    // The save does not create missing folders, not even the first one of the path.
    EXPECT_FALSE(QDir(dir.path() + "/no").exists());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinWriterTest, ABitmapThatCannotBePlacedPlacesNoneOfTheSet)
{
    // A folder in the way of the first bitmap: the skin file is written but not
    // placed without its bitmaps, and nothing is said.
    QDir(dest).mkdir("Chrome_a.bmp");
    // Not const, because the second half of the test assigns its own result to it.
    auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(result.file, dest + "/Chrome_a.bmp");
    EXPECT_EQ(result.reason, systemReason(SystemFailure::IsAFolder));
    // The folder that stands in the way is still there but is not listed, so an empty list means
    // that neither the skin file nor a temporary file was left.
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());

    // In the way of the second: neither the skin file nor the first bitmap stays.
    QDir(dest).rmdir("Chrome_a.bmp");
    QDir(dest).mkdir("Chrome_b.bmp");
    result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::BitmapBUnwritable);
    // The file reported is the one that could not be placed, which tells the two bitmaps apart.
    EXPECT_EQ(result.file, dest + "/Chrome_b.bmp");
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinWriterTest, SkinFileInTheWayWritesNoBitmaps)
{
    QDir(dest).mkdir("Chrome.skin");
    const auto result = save("Chrome", dest);
    EXPECT_EQ(result.status, SaveStatus::SkinFileUnwritable);
    EXPECT_EQ(result.file, dest + "/Chrome.skin");
    // The skin file fails before the bitmaps get their turn, and the list shows that none was
    // placed without it.
    EXPECT_TRUE(filesIn(dest).isEmpty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkinWriterTest, FailedSaveKeepsThePreviousFilesIntact)
{
    ASSERT_TRUE(save("Chrome", dest).saved());
    const QByteArray oldSkin = readFile(dest + "/Chrome.skin");
    const QByteArray oldA = readFile(dest + "/Chrome_a.bmp");
    const QByteArray oldB = readFile(dest + "/Chrome_b.bmp");

    // The second save stops at the first bitmap: the skin file and the second
    // bitmap are still the first save's, byte for byte.
    setTemplate("changed\r\n");
    // The old bitmap has to be deleted before a folder can take its name. This is why it alone is
    // missing from the list below: the test removed it, not the failed save.
    QFile::remove(dest + "/Chrome_a.bmp");
    QDir(dest).mkdir("Chrome_a.bmp");
    EXPECT_EQ(save("Chrome", dest).status, SaveStatus::BitmapAUnwritable);
    EXPECT_EQ(readFile(dest + "/Chrome.skin"), oldSkin);
    EXPECT_EQ(readFile(dest + "/Chrome_b.bmp"), oldB);
    EXPECT_EQ(filesIn(dest), QStringList({"Chrome.skin", "Chrome_b.bmp"}));
    // Guards the comparison above: if the old skin file already held the new text, finding it
    // unchanged would prove nothing.
    EXPECT_NE(oldSkin, "changed\r\n");
    EXPECT_FALSE(oldA.isEmpty());

    // With the way clear, the whole new set replaces the old one.
    QDir(dest).rmdir("Chrome_a.bmp");
    ASSERT_TRUE(save("Chrome", dest).saved());
    // The new template has a single line, so no line four exists and the skin file does not name
    // the bitmaps, which are written all the same.
    EXPECT_EQ(readFile(dest + "/Chrome.skin"), "changed\r\n");
    EXPECT_EQ(filesIn(dest), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

} // namespace
