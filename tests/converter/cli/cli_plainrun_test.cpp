// What a plain run of the command line says, without --explain: the count of
// each skin's problems and where to look, the batch's last line, skins that
// are no skins or several, and the small messages of its options; and what
// each kind of run leaves in its destination.

#include "common/safefiles.h"
#include "converter/save/placement.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/privileges.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A path as the command line names it: in the platform's notation.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

CliRun runProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                  const QByteArray &input = {})
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    startsWithoutConsole(process);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    // Line ends as the tests write them: Windows programs end theirs with CR LF.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n"),
            QString::fromUtf8(process.readAllStandardError()).replace("\r\n", "\n")};
}

class CliPlainRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        QDir().mkpath(root + "/out");
    }

    CliRun run(const QStringList &arguments, const QByteArray &input = {})
    {
        return runProgram(TRELVANE_CLI, arguments, root + "/out", input);
    }

    QStringList files(const QString &folder) const
    {
        return folderFiles(folder);
    }

    QTemporaryDir dir;
    QString root;
};

// Skins as people share them, each with its flaw, and the import file that runs
// on them as the sample one does: the face from main.bmp, then the digits from
// numbers.bmp and nums_ex.bmp.
class CliSkinsTest : public CliPlainRunTest
{
protected:
    void SetUp() override
    {
        CliPlainRunTest::SetUp();
        imp = root + "/app/test.imp";
        writeFile(imp, "R2,main.bmp\r\nW0,20,10\r\nZ0,0,0,20,10,0,0\r\nW1,18,13\r\n"
                       "R2,numbers.bmp\r\nZ1,0,0,9,13,0,0\r\nR2,nums_ex.bmp\r\nZ1,0,0,9,13,9,0\r\n");
        writeFile(root + "/app/test.skin", "1\r\n2\r\n3\r\n4\r\n");
        main = patternBmpBytes(20, 10, 1);
        numbers = patternBmpBytes(9, 13, 2);
        numsEx = patternBmpBytes(9, 13, 3);
    }

    // A skin folder of those files.
    QString folder(const QString &name, const ArchiveEntries &entries)
    {
        for (const auto &[file, bytes] : entries)
            writeFile(root + "/skins/" + name + "/" + file, bytes);
        QDir().mkpath(root + "/skins/" + name);
        return root + "/skins/" + name;
    }
    QString zip(const QString &name, const ArchiveEntries &entries)
    {
        QDir().mkpath(root + "/skins");
        writeZip(root + "/skins/" + name, entries);
        return root + "/skins/" + name;
    }

    QString imp;
    QByteArray main, numbers, numsEx;
};

// A plain run, without --explain, says after each skin's own lines how many
// warnings and notes its run had, that --explain lists them, and which gap
// filling would fill a file it lacked; a skin without either says only its own
// lines. What is no skin is not saved, and says why.
TEST_F(CliSkinsTest, APlainRunCountsEachSkinsProblemsAndSaysWhereToLook)
{
    QByteArray cut = main;
    cut.chop(100);
    struct Case
    {
        const char *name;
        QString skin;
        QString err; // %1: the skin
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"whole", folder("Whole", {{"main.bmp", main}, {"numbers.bmp", numbers}, {"nums_ex.bmp", numsEx}}),
         "Skin saved!\n", 0},
        // The digits' copy then comes from main.bmp, loaded before, and runs
        // past its bottom.
        {"missing numbers.bmp", folder("NoNumbers", {{"main.bmp", main}, {"nums_ex.bmp", numsEx}}),
         "Skin saved!\ntrelvane-cli: %1: 1 warning, 2 notes (--explain lists them; --substitute would "
         "fill numbers.bmp from nums_ex.bmp)\n",
         0},
        {"missing nums_ex.bmp", folder("NoNumsEx", {{"main.bmp", main}, {"numbers.bmp", numbers}}),
         "Skin saved!\ntrelvane-cli: %1: 1 warning, 1 note (--explain lists them; --substitute would "
         "fill nums_ex.bmp from numbers.bmp)\n",
         0},
        {"missing both", folder("NoDigits", {{"main.bmp", main}}),
         "Skin saved!\ntrelvane-cli: %1: 2 warnings, 4 notes (--explain lists them; --fallback SKIN "
         "would fill numbers.bmp and nums_ex.bmp)\n",
         0},
        // Cut short, it loads as nothing, and the face copies from no picture.
        {"a damaged bitmap", folder("Damaged", {{"main.bmp", cut}, {"numbers.bmp", numbers}, {"nums_ex.bmp", numsEx}}),
         "Skin saved!\ntrelvane-cli: %1: 2 warnings (--explain lists them; --fallback SKIN would fill "
         "main.bmp)\n",
         0},
        // The later MAIN.BMP is used: a picture smaller than the face, whose
        // copy is clipped.
        {"case twins", zip("Twins.wsz", {{"main.bmp", main}, {"numbers.bmp", numbers}, {"MAIN.BMP", numsEx},
                                         {"nums_ex.bmp", numsEx}}),
         "Skin saved!\ntrelvane-cli: %1: 1 warning, 1 note (--explain lists them)\n", 0},
        {"two skins in one archive",
         zip("Two.wsz", {{"Red/main.bmp", main}, {"Red/numbers.bmp", numbers}, {"Red/nums_ex.bmp", numsEx},
                         {"Blue/main.bmp", main}, {"Blue/numbers.bmp", numbers}, {"Blue/nums_ex.bmp", numsEx}}),
         "Skin saved!\ntrelvane-cli: %1: 1 warning (--explain lists them)\n", 0},
        // Blue is used, and Red's numbers.bmp is not taken into it.
        {"two skins, not merged",
         zip("Halves.wsz", {{"Red/main.bmp", main}, {"Red/numbers.bmp", numbers},
                            {"Blue/main.bmp", main}, {"Blue/nums_ex.bmp", numsEx}}),
         "Skin saved!\ntrelvane-cli: %1: 2 warnings, 2 notes (--explain lists them; --substitute would "
         "fill numbers.bmp from nums_ex.bmp)\n",
         0},
        {"not a skin", folder("Notes", {{"readme.txt", "no bitmaps"}}),
         "trelvane-cli: %1: not saved: none of the 3 files test.imp names is in %1\n", 1},
        {"a path that names nothing", root + "/skins/Gone", "trelvane-cli: %1: no such file or folder\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run({"--import", imp, "--dest", root + "/plain", c.skin});
        EXPECT_EQ(r.err, QString(c.err).replace("%1", shown(c.skin)));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        const QString name = QFileInfo(c.skin).completeBaseName();
        EXPECT_EQ(QFileInfo::exists(root + "/plain/" + name + ".skin"), c.exitCode == 0);
    }

    // A batch of them ends with one line: saved, saved with warnings, not
    // saved, not tried, and the time.
    QStringList batch;
    for (const Case &c : cases)
        batch << c.skin;
    const CliRun all = run(QStringList{"--import", imp, "--dest", root + "/batch"} + batch);
    EXPECT_EQ(all.exitCode, 1);
    const QString last = all.err.section('\n', -2, -2);
    EXPECT_TRUE(QRegularExpression("^trelvane-cli: 10 skins: 1 saved, 7 saved with warnings, 2 not saved, "
                                   "0 not tried, [0-9]+\\.[0-9]{2} s$")
                    .match(last)
                    .hasMatch())
        << last.toStdString();
    EXPECT_EQ(all.err.count("trelvane-cli: 10 skins: "), 1);
    // A dry run says what would be.
    const CliRun dry = run(QStringList{"--import", imp, "--dry-run", "--dest", root + "/dry"} + batch.mid(0, 2));
    EXPECT_TRUE(dry.err.contains(QRegularExpression("\ntrelvane-cli: dry run of 2 skins: 1 would be saved, 1 "
                                                    "would be saved with warnings, 0 would not be saved, 0 "
                                                    "not tried, [0-9.]+ s\n$")))
        << dry.err.toStdString();
    // A single skin has no such line.
    EXPECT_FALSE(run({"--import", imp, "--dest", root + "/one", batch[1]}).err.contains("1 skins"));
}

// What holds no bitmap of a skin and none of the files the import file names is
// no skin: not saved, said, nothing written. Anything else converts, the files
// it lacks left as they were, however little of the import file it serves.
TEST_F(CliSkinsTest, NoSkinIsWhatHoldsNoBitmapOfOneNorAnyFileNamed)
{
    const QByteArray text = patternBmpBytes(6, 4, 4);
    const QString refused = "trelvane-cli: %1: not saved: none of the 3 files test.imp names is in %1\n";
    struct Case
    {
        const char *name;
        QString skin;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"a folder with a readme alone", folder("Readme", {{"readme.txt", "read me"}}), false},
        {"an archive of photos", zip("Photos.zip", {{"photo.bmp", text}, {"notes.txt", "x"}}), false},
        {"skin bitmaps, none of them named",
         folder("Chrome", {{"text.bmp", text}, {"titlebar.bmp", text}}), true},
        {"one bitmap, the last of a skin's, in capitals", folder("Sparse", {{"NUMS_EX.BMP", text}}),
         true},
        {"one bitmap of a skin in an archive", zip("Eq.wsz", {{"eqmain.bmp", text}}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = root + "/dest-" + QFileInfo(c.skin).completeBaseName();
        const CliRun r = run({"--import", imp, "--dest", dest, c.skin});
        EXPECT_EQ(r.exitCode, c.saved ? 0 : 1) << r.err.toStdString();
        const QString name = QFileInfo(c.skin).completeBaseName();
        if (c.saved) {
            EXPECT_TRUE(r.err.startsWith("Skin saved!\n")) << r.err.toStdString();
            EXPECT_EQ(files(dest), QStringList({name + ".skin", name + "_a.bmp", name + "_b.bmp"}));
        } else {
            EXPECT_EQ(r.err, QString(refused).replace("%1", shown(c.skin)));
            EXPECT_EQ(files(dest), QStringList());
        }
    }
}

// The gap filling asked for is not named again, and what it could not fill is
// named for the other; --strict names the warning it refused on.
TEST_F(CliSkinsTest, HintsNameOnlyWhatWouldFillAGap)
{
    const QString noNumbers = folder("NoNumbers", {{"main.bmp", main}, {"nums_ex.bmp", numsEx}});
    const QString noDigits = folder("NoDigits", {{"main.bmp", main}});
    const QString base = folder("Base", {{"main.bmp", main}, {"numbers.bmp", numbers}});
    struct Case
    {
        const char *name;
        QStringList options;
        QString skin;
        QString line; // the last line on standard error; %1: the skin
        int exitCode = 0;
    };
    const std::vector<Case> cases = {
        {"substitutes given", {"--substitute"}, noNumbers, "trelvane-cli: %1: 1 note (--explain lists them)"},
        {"--explain given", {"--explain"}, noNumbers,
         "trelvane-cli: %1: 1 warning, 2 notes (--substitute would fill numbers.bmp from nums_ex.bmp)"},
        {"a fallback that lacks one of them", {"--fallback", base}, noDigits,
         "trelvane-cli: %1: 1 warning, 2 notes (--explain lists them)"},
        {"substitutes and a fallback that lacks the rest", {"--substitute", "--fallback", base}, noDigits,
         "trelvane-cli: %1: 2 notes (--explain lists them)"},
        {"strict", {"--strict"}, noDigits,
         "trelvane-cli: %1: 2 warnings, 4 notes (--explain lists them; --fallback SKIN would fill "
         "numbers.bmp and nums_ex.bmp)",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(QStringList{"--import", imp, "--dest", root + "/out"} + c.options + QStringList{c.skin});
        EXPECT_EQ(r.err.section('\n', -2, -2), QString(c.line).replace("%1", shown(c.skin))) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
    const CliRun strict = run({"--import", imp, "--strict", "--dest", root + "/strict", noDigits});
    EXPECT_TRUE(strict.err.startsWith("trelvane-cli: " + shown(noDigits) + ": not saved: numbers.bmp is not in the "
                                      "skin (and 1 more warning); --strict saves only runs without warnings\n"))
        << strict.err.toStdString();
    EXPECT_TRUE(files(root + "/strict").isEmpty());
}

// --explain names the files an ambiguous name stands for and the one used, and
// the skin of several an archive holds. In an archive, entries of one name in
// any case are told apart by their order, the later used; in a folder, by the
// name's spelling.
TEST_F(CliSkinsTest, AmbiguousSkinsAreNamed)
{
    struct Case
    {
        const char *name;
        QString skin;
        QStringList warnings; // the ambiguous-file ones, after the import file's place
    };
    std::vector<Case> cases = {
        {"case twins", zip("Twins.wsz", {{"main.bmp", main}, {"MAIN.BMP", numsEx}}),
         {"R2,main.bmp: main.bmp and MAIN.BMP both stand for main.bmp: MAIN.BMP, the later in the archive, is used"}},
        {"case twins the other way round", zip("Turned.wsz", {{"MAIN.BMP", numsEx}, {"main.bmp", main}}),
         {"R2,main.bmp: MAIN.BMP and main.bmp both stand for main.bmp: main.bmp, the later in the archive, is used"}},
        {"three spellings", zip("Three.wsz", {{"Main.bmp", numbers}, {"main.bmp", main}, {"MAIN.BMP", numsEx}}),
         {"R2,main.bmp: Main.bmp, main.bmp and MAIN.BMP all stand for main.bmp: MAIN.BMP, the last in the "
          "archive, is used"}},
        {"a spelling again after another",
         zip("Again.wsz", {{"main.bmp", numbers}, {"MAIN.BMP", main}, {"main.bmp", numsEx}}),
         {"R2,main.bmp: MAIN.BMP and main.bmp both stand for main.bmp: main.bmp, the later in the archive, is used"}},
        {"one name twice", zip("Twice.wsz", {{"main.bmp", numbers}, {"main.bmp", main}}),
         {"R2,main.bmp: main.bmp is stored 2 times: the last is used"}},
        // The skin's folder decides before the order does.
        {"in the skin's folder and at the top",
         zip("Nested.wsz", {{"Skin/main.bmp", main}, {"numbers.bmp", numbers}, {"Skin/numbers.bmp", numbers},
                            {"Skin/NUMBERS.BMP", numbers}}),
         {"R2,numbers.bmp: Skin/NUMBERS.BMP, Skin/numbers.bmp and numbers.bmp all stand for numbers.bmp: "
          "Skin/NUMBERS.BMP is used"}},
    };
    // A folder goes by the name's spelling, where it can hold case twins.
    const QString folder = this->folder("Twins", {{"MAIN.BMP", numsEx}, {"main.bmp", main}});
    if (QFile(folder + "/main.bmp").size() == main.size() && QFile(folder + "/MAIN.BMP").size() == numsEx.size())
        cases.push_back({"case twins in a folder", folder,
                         {"R2,main.bmp: main.bmp and MAIN.BMP both stand for main.bmp: main.bmp is used"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run({"--import", imp, "--explain", c.skin});
        QStringList warnings;
        for (const QString &line : r.out.split('\n'))
            if (line.endsWith(" [ambiguous-file]"))
                warnings << line.section(": warning: ", 1).chopped(17);
        EXPECT_EQ(warnings, c.warnings) << r.out.toStdString();
    }
    const QString two = zip("Two.wsz", {{"Red/main.bmp", main}, {"Red/numbers.bmp", numbers},
                                        {"Red/nums_ex.bmp", numsEx}, {"Blue/main.bmp", main},
                                        {"Blue/numbers.bmp", numbers}, {"Blue/nums_ex.bmp", numsEx}});
    const CliRun r = run({"--import", imp, "--explain", two});
    EXPECT_EQ(r.out, QString("In skin %1:\n%1: warning: the archive holds 2 skins, in Blue/ and Red/: files "
                             "are taken from Blue/ alone [several-skins]\n")
                         .arg(shown(two)));
}

// The small messages of the options, in one form wherever a case comes up.
TEST_F(CliSkinsTest, SmallMessagesSayWhatIsWrongAndWhatToDo)
{
    const QString whole = folder("Whole", {{"main.bmp", main}, {"numbers.bmp", numbers}, {"nums_ex.bmp", numsEx}});
    const QString notes = folder("Notes", {{"numbers.bmp", numbers}});
    const QString gone = root + "/gone";
    writeFile(root + "/ended.list", (whole + '\0' + whole + '\0').toUtf8());
    writeFile(root + "/second-line.list", (whole + "\n" + whole + '\0' + "\n").toUtf8());
    writeFile(root + "/empty.list", "\n\r\n");
    writeFile(root + "/quote.imp", "R2,\"main.bmp\nW0,100,100\nZ0,0,0,10,10,0,0\n");
    writeFile(root + "/quote.skin", "1\n2\n3\n4\n");
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString err;      // standard error whole, or its start with `starts`
        bool starts = false;
        QString out = {};
    };
    const std::vector<Case> cases = {
        {"a skin that names nothing", {"--import", imp, gone}, 1,
         "trelvane-cli: " + shown(gone) + ": no such file or folder\n"},
        {"a fallback that names nothing", {"--import", imp, "--fallback", gone, whole}, 1,
         "trelvane-cli: cannot use the fallback skin " + shown(gone) + ": no such file or folder\n"},
        {"an import file that names nothing", {"--import", gone, whole}, 1,
         "trelvane-cli: cannot read the import file " + shown(gone) + ": no such file or folder\n"},
        {"a check of a file that names nothing", {"--check", gone}, 1,
         "trelvane-cli: cannot read the import file " + shown(gone) + ": no such file or folder\n"},
        {"a skin list that names nothing", {"--import", imp, "--skins-from", gone}, 1,
         "trelvane-cli: cannot read the skin list " + shown(gone) + ": no such file or folder\n"},
        {"a fallback that is no skin", {"--import", imp, "--fallback", notes, whole}, 1,
         "trelvane-cli: cannot use the fallback skin " + shown(notes) + ": it holds no main.bmp, so it is no skin\n"},
        {"NUL bytes without -0", {"--import", imp, "--skins-from", root + "/ended.list"}, 1,
         "trelvane-cli: cannot read the skin list " + shown(root + "/ended.list") + ": line 1 holds a NUL byte; a list of "
         "names ended by NUL bytes, as find -print0 writes it, needs -0\n"},
        {"a NUL byte on a later line", {"--import", imp, "--skins-from", root + "/second-line.list"}, 1,
         "trelvane-cli: cannot read the skin list " + shown(root + "/second-line.list") + ": line 2 holds a NUL byte; ",
         true},
        {"NUL bytes with -0", {"--import", imp, "--dest", root + "/ended", "-0", "--skins-from", root + "/ended.list"},
         1, shown(whole) + ": Skin saved!\n", true},
        {"an empty list", {"--import", imp, "--dest", root + "/never", "--skins-from", root + "/empty.list"}, 0,
         "trelvane-cli: no skins in " + shown(root + "/empty.list") + "\n"},
        {"an empty list beside a skin",
         {"--import", imp, "--dest", root + "/beside", "--skins-from", root + "/empty.list", whole}, 0,
         "trelvane-cli: no skins in " + shown(root + "/empty.list") + "\nSkin saved!\n"},
        {"--explain beside --report -", {"--import", imp, "--explain", "--report", "-", whole}, 2,
         "trelvane-cli: --explain and --report - both write to standard output\n", true},
        {"--trace beside --report -", {"--import", imp, "--trace", "--report", "-", whole}, 2,
         "trelvane-cli: --trace and --report - both write to standard output\n", true},
        {"an unclosed quote", {"--check", root + "/quote.imp"}, 1, "", false,
         shown(root + "/quote.imp") + ":1:4: warning: R2,\"main.bmp\\nW0,100,100\\nZ0,0,0,10,10,0,0\\n: the double "
                "quote is never closed, so its field runs to the end of the file, swallowing lines 2 to 3 "
                "(2 lines) [unclosed-quote]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.starts)
            EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/never"));
}

// Skins packed as tar archives, plain or gzipped, convert as their zip does.
TEST_F(CliSkinsTest, TarSkinsAreReadAsZipSkinsAre)
{
    const ArchiveEntries entries = {{"Skin/main.bmp", main}, {"Skin/numbers.bmp", numbers},
                                    {"Skin/nums_ex.bmp", numsEx}};
    const QString packed = zip("Ref.wsz", entries);
    ASSERT_EQ(run({"--import", imp, "--dest", root + "/ref", packed}).exitCode, 0);
    for (const char *name : {"Plain.tar", "Packed.tar.gz", "Short.TGZ"}) {
        SCOPED_TRACE(name);
        const QString skin = root + "/skins/" + name;
        writeTar(skin, entries, !QString(name).endsWith(".tar"));
        const CliRun r = run({"--import", imp, "--dest", root + "/tar", skin});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "Skin saved!\n");
        const QString saved = QString(name).section('.', 0, 0);
        EXPECT_EQ(readFile(root + "/tar/" + saved + "_a.bmp"), readFile(root + "/ref/Ref_a.bmp"));
        EXPECT_EQ(readFile(root + "/tar/" + saved + "_b.bmp"), readFile(root + "/ref/Ref_b.bmp"));
    }
}

// After a run the destination holds the skin files it saved and what was there
// before, nothing else: no lock file, journal, claim or temporary file, whether
// the run saved, saved nothing or only checked; files of our own that a run
// which died left there are gone once the next batch has been there.
TEST_F(CliSkinsTest, ADestinationHoldsOnlyTheSkinFilesAskedFor)
{
    const QString whole =
        folder("Whole", {{"main.bmp", main}, {"numbers.bmp", numbers}, {"nums_ex.bmp", numsEx}});
    const QString other =
        folder("Other", {{"main.bmp", main}, {"numbers.bmp", numbers}, {"nums_ex.bmp", numsEx}});
    const QString readme = folder("Readme", {{"readme.txt", "not a skin"}});
    const QString broken = root + "/skins/Broken.wsz";
    writeFile(broken, randomBytes(300, 26));
    const QStringList wholeFiles = {"Whole.skin", "Whole_a.bmp", "Whole_b.bmp"};
    const QStringList deadRuns = {common::folderLockName(), ".trelvane-1-0123456789abcdef.tmp",
                                  ".trelvane-1-0123456789abcdef.claim"};
    struct Case
    {
        const char *name;
        QString earlier;       // a skin saved into the destination first
        QStringList left;      // files of our own left there by runs that died
        QStringList arguments; // after --import and --dest
        int exitCode;
        std::optional<QStringList> listing; // nothing: no destination folder
    };
    const std::vector<Case> cases = {
        {"a save", {}, {}, {whole}, 0, wholeFiles},
        {"a dry run", {}, {}, {"--dry-run", whole}, 0, std::nullopt},
        {"a refused skin name", {}, {}, {"--name", "NUL", whole}, 1, QStringList()},
        {"a broken archive", {}, {}, {broken}, 1, QStringList()},
        {"a folder that is not a skin", {}, {}, {readme}, 1, QStringList()},
        {"the same skin again", whole, {}, {whole}, 0, wholeFiles},
        {"a dry run over an earlier run's files", whole, {}, {"--dry-run", other}, 0, wholeFiles},
        {"no skin over an earlier run's files", whole, {}, {readme}, 1, wholeFiles},
        {"no skin where runs died", whole, deadRuns, {readme}, 1, wholeFiles},
        {"a save where runs died", {}, deadRuns, {whole}, 0, wholeFiles},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString dest = root + "/dest/" + QString::number(i);
        if (!c.earlier.isEmpty()) {
            ASSERT_EQ(run({"--import", imp, "--dest", dest, c.earlier}).exitCode, 0);
        }
        for (const QString &name : c.left)
            writeFile(dest + "/" + name, {});
        const CliRun r = run(QStringList{"--import", imp, "--dest", dest} + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.listing)
            EXPECT_EQ(files(dest), *c.listing);
        else
            EXPECT_FALSE(QFileInfo::exists(dest));
        // The folder the run worked in too.
        EXPECT_EQ(files(root + "/out"), QStringList());
    }
}

// A dry run refuses what the real run would refuse of the destination, in the
// real run's words, as a user who may not write there: a folder that cannot be
// made, one no file can be made in. It leaves nothing behind.
TEST_F(CliPlainRunTest, ADryRunChecksTheDestinationAsTheRealRunWouldUseIt)
{
    if (!accessListsEnforced())
        GTEST_SKIP() << kNeedsEnforcedAccessLists;
    const auto probe = asUnprivilegedUser(TRELVANE_CLI, {});
    if (!probe)
        GTEST_SKIP() << kNeedsAnUnprivilegedUser;
    // Open to others, as whoever runs the program reads it, and the run's
    // temporary folder above it passable, for as long as the test runs.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    const QString above = QFileInfo(root).absolutePath();
    const QFileDevice::Permissions aboveBefore = QFile::permissions(above);
    QFile::setPermissions(above, aboveBefore | QFileDevice::ExeOther | QFileDevice::ExeGroup);
    const auto restore = qScopeGuard([&] { QFile::setPermissions(above, aboveBefore); });
    QFile::setPermissions(root, readable | QFileDevice::WriteOwner);
    writeFile(root + "/app/test.imp", "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\n");
    writeFile(root + "/app/test.skin", "1\r\n2\r\n3\r\n4\r\n");
    writePatternBmp(root + "/skins/Chrome/main.bmp", 8, 8, 1);
    QDir().mkpath(root + "/closed");
    QDir().mkpath(root + "/open");
#ifdef Q_OS_WIN
    ASSERT_TRUE(closeFolderToNewFiles(root + "/closed", true));
    const auto reopen = qScopeGuard([&] { closeFolderToNewFiles(root + "/closed", false); });
#else
    QFile::setPermissions(root + "/closed", readable);
#endif
    // Writable by that user too.
    QFile::setPermissions(root + "/open", QFileDevice::Permissions(0x7777));
    const QString denied = systemReason(SystemFailure::Denied);
    struct Case
    {
        const char *name;
        QString dest;
        QString line; // the one line both runs give; empty: the dry run passes
    };
    const std::vector<Case> cases = {
        {"a folder no file can be made in", root + "/closed",
         "trelvane-cli: cannot write into the destination folder " + shown(root + "/closed") + ": " + denied + "\n"},
        {"a folder to make where none can be", root + "/closed/new/deeper",
         "trelvane-cli: cannot make the destination folder " + shown(root + "/closed/new/deeper") + ": " + denied
             + "\n"},
        {"below a file", root + "/app/test.skin/x",
         "trelvane-cli: cannot make the destination folder " + shown(root + "/app/test.skin/x")
             + ": " + systemReason(SystemFailure::NotAFolder) + "\n"},
        {"a folder to make where one can be", root + "/open/new", {}},
        {"a folder files can be made in", root + "/open", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList arguments = {"--import", root + "/app/test.imp", "--dest", c.dest, "--dry-run",
                                       root + "/skins/Chrome"};
        const auto dry = asUnprivilegedUser(TRELVANE_CLI, arguments);
        ASSERT_TRUE(dry);
        const CliRun r = runProgram(dry->program, dry->arguments, root);
        if (c.line.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("dry run: converted, not saved")) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, c.line);
        }
        EXPECT_FALSE(QFileInfo::exists(root + "/open/new"));
        EXPECT_TRUE(files(root + "/open").isEmpty()) << files(root + "/open").join(' ').toStdString();
        EXPECT_TRUE(files(root + "/closed").isEmpty());
        // The real run is refused in the same words where the folder is to be
        // made.
        if (c.line.contains("cannot make")) {
            const auto real = asUnprivilegedUser(TRELVANE_CLI, arguments.mid(0, 4) + arguments.mid(5));
            const CliRun saved = runProgram(real->program, real->arguments, root);
            EXPECT_EQ(saved.exitCode, 1);
            EXPECT_EQ(saved.err, c.line);
        }
    }
}

} // namespace
