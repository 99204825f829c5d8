// The command line's diagnostics channels: --explain and --trace, --check,
// --report, --dry-run and --strict, the fallback skin and substitutes, and skins
// that cannot be read or of which nothing could be loaded.

#include "support/systemreasons.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Messages name paths as the user types them on this system.
QString shown(const QString &path)
{
    // On Windows this turns each / into \; elsewhere the path comes back unchanged. Expected
    // messages pass their paths through it, so one expectation serves every platform.
    return QDir::toNativeSeparators(path);
}

// What one finished run left behind: its exit code and the text of its two output channels, kept
// apart because the tests check which channel a message goes to.
struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

// Runs the command line tool to its end and collects what it said. The working folder matters: a
// run without --dest saves its skin files there.
CliRun runCli(const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    startsWithoutConsole(process);
    process.start(TRELVANE_CLI, arguments);
    // Closing the input at once gives a program that reads standard input an end of file rather
    // than a wait that lasts until the timeout.
    process.closeWriteChannel();
    // EXPECT rather than ASSERT, since ASSERT macros return without a value and do not compile in
    // a function that returns one. After a timeout the code goes on with whatever output has
    // arrived.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), printedText(process.readAllStandardOutput()),
            printedText(process.readAllStandardError())};
}

// GoogleTest builds a new fixture for each test, so each gets its own temporary folder with
// freshly written skins, and no test sees files that another one saved.
class CliExplainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder exists from the moment dir is constructed and is deleted with it at the end
        // of the test, so paths built from root are good only within one test.
        root = dir.path();
        // Line 3 loads a file that only the full skin holds; line 4 then copies
        // from main.bmp, loaded on line 1.
        imp = root + "/app/two.imp";
        // Five commands on five lines: load main.bmp into bitmap 2, copy 8 by 8 pixels into bitmap
        // 0, load extra.bmp into bitmap 2, copy 6 by 6 into bitmap 1, then set bitmap 1 to 6 by 6.
        // The tests below quote these line numbers and texts, so a change here breaks their
        // expected output.
        writeFile(imp, "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\nR2,extra.bmp\r\nZ1,0,0,6,6,0,0\r\n"
                       "W1,6,6\r\n");
        // The template has the import file's base name and lies beside it. Four lines is the least
        // that draws no warning, and a run whose template is missing is refused.
        writeFile(root + "/app/two.skin", "1\r\n2\r\n3\r\n4\r\n");
        writePatternBmp(root + "/skins/Full/main.bmp", 8, 8, 1);
        writePatternBmp(root + "/skins/Full/extra.bmp", 6, 6, 2);
        // Made with the same size and pattern number as the full skin's main.bmp, so the missing
        // extra.bmp is all that sets the two skins apart.
        writePatternBmp(root + "/skins/Part/main.bmp", 8, 8, 1);
        // The folder has to exist before the first run, as each process starts in it. Several
        // tests also list it afterwards to show that a refused run wrote nothing.
        QDir().mkpath(root + "/out");
    }

    CliRun run(const QStringList &arguments) { return runCli(arguments, root + "/out"); }

    // The two bitmaps a conversion wrote into the folder under that name.
    std::pair<QByteArray, QByteArray> bitmaps(const QString &folder, const QString &name) const
    {
        // Both bitmaps are returned as one pair, so a single comparison of two conversions fails
        // if either picture differs. The .skin file is not part of it.
        return {readFile(folder + "/" + name + "_a.bmp"), readFile(folder + "/" + name + "_b.bmp")};
    }

    QStringList files(const QString &folder) const
    {
        return folderFiles(folder);
    }

    QTemporaryDir dir;
    QString root;
    QString imp;
};

TEST_F(CliExplainTest, ExplainNamesEachSkinBeforeItsFirstLineAndEveryProblemInSkinOrder)
{
    const QString part = root + "/skins/Part";
    const QString full = root + "/skins/Full";
    // The full skin has nothing to say, so it is never named, nor is the second
    // of its name, which is not run; each part skin is named before its lines.
    const QString partLines = QString("In skin %1:\n"
                                      "%2:3:1: warning: R2,extra.bmp: extra.bmp is not in the skin "
                                      "[file-missing]\n"
                                      "%2:4:1: note: Z1,0,0,6,6,0,0: copies from main.bmp, loaded on "
                                      "line 1: the R of bitmap 2 on line 3 failed [stale-source]\n")
                                  .arg(shown(part), shown(imp));
    const QString otherPart = root + "/skins/Part2";
    writePatternBmp(otherPart + "/main.bmp", 8, 8, 1);
    // The second part skin differs only in its path, so its block is the first one with the path
    // replaced. The replacement works on a copy, because replace changes the string it is called
    // on and partLines is still needed.
    const QString expected = partLines + QString(partLines).replace(shown(part), shown(otherPart));
    // The output must be the same with either value of -j, in the order the skins were given and
    // with no lines mixed between skins.
    for (const char *jobs : {"1", "2"}) {
        const CliRun r = run({"--import", imp, "--explain", "-j", jobs, full, part, full, otherPart});
        // The 1 comes from the full skin given a second time, which is not run. Warnings alone
        // leave the exit code at 0, as the short template test shows.
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.out, expected) << jobs;
        // Four skins are given but three are saved: Full once, Part and Part2.
        EXPECT_EQ(r.err.count("Skin saved!"), 3);
    }
    // Without the option nothing is printed on standard output; standard error
    // counts the problems after the skin's own line and says where to look.
    const CliRun quiet = run({"--import", imp, part});
    EXPECT_EQ(quiet.out, "");
    // The missing extra.bmp is the warning and the copy from the older main.bmp is the note. With
    // a single skin, "Skin saved!" stands without the skin's path before it.
    EXPECT_EQ(QString(quiet.err).replace("\r\n", "\n"),
              "Skin saved!\ntrelvane-cli: " + shown(part)
                  + ": 1 warning, 1 note (--explain lists them; --fallback SKIN would fill extra.bmp)\n");

    // A trace lists every command, done ones too.
    const CliRun trace = run({"--import", imp, "--trace", full});
    const QStringList lines = trace.out.split('\n', Qt::SkipEmptyParts);
    // One heading and five commands make six lines. ASSERT stops the test here, since the indexes
    // up to 5 below would otherwise run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 6) << trace.out.toStdString();
    EXPECT_EQ(lines[0], "In skin " + shown(full) + ":");
    EXPECT_EQ(lines[1], shown(imp) + ":1:1: done: R2,main.bmp: main.bmp (8\u00d78) loaded into bitmap 2 [done]");
    EXPECT_EQ(lines[5], shown(imp) + ":5:1: done: W1,6,6: bitmap 1 is 6\u00d76 [done]");
}

TEST_F(CliExplainTest, CheckReportsWhatTheImportFileAloneShows)
{
    struct Case
    {
        // Also the base name of the case's files and the label in failure messages, so it must be
        // unique in the table and valid as a file name.
        const char *name;
        QByteArray text;
        std::optional<QByteArray> skinTemplate; // nothing: none beside the import file
        // A warning makes the check exit with 1. A note alone does not: the byte-order mark case
        // prints a line and still exits with 0.
        int exitCode;
        // Besides %1, the template cases use %2 for the path of the template.
        QStringList lines; // %1: the import file
    };
    // The fourth line is the one the bitmap names replace.
    const QByteArray four = "1\r\n2\r\n3\r\n4\r\n";
    // Places are line:column, counted from 1: in "r2,main.bmp" the second name starts at column 4,
    // and two leading spaces put R3 at column 3. "Z0,1,2" gives three of seven fields, so each of
    // the four missing ones gets its own line. A template's last line counts without a line end,
    // so "1\n2" has 2 lines, while "1\r\n2\r\n3\r\n\r\n" has 4 and passes although the fourth is
    // empty.
    const std::vector<Case> cases = {
        {"Clean", "; a comment,\r\nR2,main.bmp\r\nW1,5,5\r\nZ0,0,0,1,1,0,0\r\n", four, 0, {}},
        {"CommentWithoutComma", "; a comment\r\nR2,main.bmp\r\n", four, 1,
         {"%1:1:1: warning: ; a comment: the comment has no comma, so line 2 is thrown away "
          "with it: R2,main.bmp [comment-swallows-line]"}},
        {"LowerCaseLetter", "r2,main.bmp\r\n", four, 1,
         {"%1:1:1: warning: r2: \"r2\" is not a command: command letters are capitals (R) "
          "[not-a-command]",
          "%1:1:4: warning: main.bmp: \"main.bmp\" is not a command [not-a-command]"}},
        {"NotANumber", "W1,abc,5\r\n", four, 1,
         {"%1:1:1: warning: W1,abc,5: the width \"abc\" is not a number [not-a-number]"}},
        {"SizeOutOfRange", "W0,5,99999\r\n", four, 1,
         {"%1:1:1: warning: W0,5,99999: the height 99999 is outside 1 to 16384 [size-out-of-range]"}},
        {"NoSuchBitmap", "\r\nZ5,0,0,1,1,0,0\r\n", four, 1,
         {"%1:2:1: warning: Z5,0,0,1,1,0,0: bitmap 5 does not exist (there are 0, 1 and 2) [no-bitmap]"}},
        {"RAboveTwo", "W1,5,5\r\n  R3,main.bmp\r\n", four, 1,
         {"%1:2:3: warning: R3,main.bmp: bitmap numbers above 2 are refused: a run shows the "
          "message box \"Invalid bitmap number (Must be 0 to 2)!\" [invalid-bitmap-number]"}},
        {"PastTheEnd", "Z0,1,2", four, 1,
         {"%1:1:1: warning: Z0,1,2: the width is missing: the import file ends first [past-end-of-file]",
          "%1:1:1: warning: Z0,1,2: the height is missing: the import file ends first [past-end-of-file]",
          "%1:1:1: warning: Z0,1,2: the destination x is missing: the import file ends first [past-end-of-file]",
          "%1:1:1: warning: Z0,1,2: the destination y is missing: the import file ends first [past-end-of-file]"}},
        {"ByteOrderMark", "\xEF\xBB\xBFW1,5,5\r\n", four, 0,
         {"%1:1:1: note: the file begins with a UTF-8 byte-order mark: it was skipped, and names "
          "are read as UTF-8 [utf8-bom]"}},
        // A quoted name holding a line end stays on its line: editors read one.
        {"LineEndInACommand", "W1,\"5\r\n\",5\r\n", four, 1,
         {"%1:1:1: warning: W1,\"5\\r\\n\",5: the width \"5\\r\\n\" is not a number [not-a-number]"}},
        {"MissingTemplate", "W1,5,5\r\n", std::nullopt, 1,
         {"%1: warning: the template %2 beside it cannot be read: "
              + systemReason(SystemFailure::NoSuchFile) + " [template-missing]"}},
        {"ShortTemplate", "W1,5,5\r\n", "1\r\n2\r\n3\r\n", 1,
         {"%1: warning: the template %2 beside it has 3 lines, so the skin files get no line 4 "
          "naming their bitmaps [template-short]"}},
        {"ShortTemplateWithoutLineEnd", "W1,5,5\r\n", "1\n2", 1,
         {"%1: warning: the template %2 beside it has 2 lines, so the skin files get no line 4 "
          "naming their bitmaps [template-short]"}},
        {"EmptyTemplate", "W1,5,5\r\n", "", 1,
         {"%1: warning: the template %2 beside it has 0 lines, so the skin files get no line 4 "
          "naming their bitmaps [template-short]"}},
        {"TemplateWithAnEmptyFourthLine", "W1,5,5\r\n", "1\r\n2\r\n3\r\n\r\n", 0, {}},
    };
    for (const Case &c : cases) {
        // Each case has its own pair of files, so no template of an earlier case can lie beside a
        // later import file.
        const QString file = root + "/check/" + c.name + ".imp";
        const QString skinTemplate = root + "/check/" + c.name + ".skin";
        writeFile(file, c.text);
        // Tests whether there is a template at all, not whether it has content: the empty template
        // is written as a file of 0 bytes, and only nullopt leaves the file out.
        if (c.skinTemplate)
            writeFile(skinTemplate, *c.skinTemplate);
        const CliRun r = run({"--check", file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.out.toStdString();
        QString expected;
        // Passing both paths in one arg call fills %1 and %2 in a single pass, so a percent sign
        // inside the first path is not taken for a placeholder.
        for (const QString &line : c.lines)
            expected += QString(line).arg(shown(file), shown(skinTemplate)) + "\n";
        EXPECT_EQ(r.out, expected) << c.name;
        // Findings about the import file belong on standard output. Standard error stays empty
        // even when the check fails.
        EXPECT_EQ(r.err, "") << c.name;
    }

    const CliRun sample = run({"--check", TRELVANE_BIN_DIR "/winamp.imp"});
    EXPECT_EQ(sample.exitCode, 0) << sample.out.toStdString();
    EXPECT_EQ(sample.out, "");

    // An import file that cannot be read is an error of the run, not a finding, so the message
    // goes to standard error.
    const CliRun missing = run({"--check", root + "/none.imp"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.imp: no such file or folder\n")) << missing.err.toStdString();
    // --check takes one import file and nothing to convert. A skin beside it, --import beside it,
    // or no file at all is a usage error, told from a failed check by exit code 2 instead of 1.
    for (const QStringList &usage : {QStringList{"--check", imp, root + "/skins/Full"},
                                     QStringList{"--check", imp, "--import", imp}, QStringList{"--check"}}) {
        const CliRun r = run(usage);
        EXPECT_EQ(r.exitCode, 2) << usage.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage:"));
    }
}

TEST_F(CliExplainTest, ReportHasOneObjectPerSkin)
{
    const QString report = root + "/report.jsonl";
    // The file exists, so the reason reported for it must be about what it is, not that it is
    // missing.
    writeFile(root + "/nope.txt", "x");
    const CliRun r = run({"--import", imp, "--report", report, "--dest", root + "/out",
                          root + "/skins/Part", root + "/nope.txt"});
    EXPECT_EQ(r.exitCode, 1);
    const QList<QByteArray> lines = readFile(report).split('\n');
    // Each object ends with a line feed, so splitting two objects gives a third, empty piece. A
    // report without the last line end would give 2.
    ASSERT_EQ(lines.size(), 3); // two objects and the end of the last line
    EXPECT_EQ(lines[2], "");

    const QJsonObject part = QJsonDocument::fromJson(lines[0]).object();
    // The report keeps the path with forward slashes, as it was given, whereas the messages use
    // the platform's separators. That is why shown() is not used on the report's paths.
    EXPECT_EQ(part["skin"].toString(), root + "/skins/Part");
    EXPECT_EQ(part["name"].toString(), "Part");
    EXPECT_TRUE(part["saved"].toBool());
    // A reason is present only when a skin was refused, so a reader of the report can test for the
    // key itself.
    EXPECT_FALSE(part.contains("reason"));
    EXPECT_EQ(part["files"].toArray(), QJsonArray({root + "/out/Part.skin", root + "/out/Part_a.bmp",
                                                   root + "/out/Part_b.bmp"}));
    const QJsonArray diagnostics = part["diagnostics"].toArray();
    ASSERT_EQ(diagnostics.size(), 2);
    const QJsonObject first = diagnostics[0].toObject();
    EXPECT_EQ(first["line"].toInt(), 3);
    EXPECT_EQ(first["column"].toInt(), 1);
    EXPECT_EQ(first["command"].toString(), "R2,extra.bmp");
    // The code is the word that --explain prints in square brackets. Here it is a field of its
    // own, apart from the text.
    EXPECT_EQ(first["code"].toString(), "file-missing");
    EXPECT_EQ(first["severity"].toString(), "warning");
    EXPECT_EQ(first["text"].toString(), "extra.bmp is not in the skin");
    EXPECT_EQ(diagnostics[1].toObject()["code"].toString(), "stale-source");

    const QJsonObject nope = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_FALSE(nope["saved"].toBool());
    EXPECT_EQ(nope["reason"].toString(), "not a skin folder or archive");
    EXPECT_TRUE(nope["files"].toArray().isEmpty());

    // On standard output, beside nothing else; a report that cannot be written
    // stops the run before any skin.
    const CliRun toOut = run({"--import", imp, "--report", "-", root + "/skins/Full"});
    EXPECT_EQ(toOut.exitCode, 0);
    // Parsing the whole output as one document also shows that nothing else was printed: stray
    // text would make the parse fail, and "saved" would then read as false.
    EXPECT_TRUE(QJsonDocument::fromJson(toOut.out.toUtf8()).object()["saved"].toBool()) << toOut.out.toStdString();
    const CliRun cannot = run({"--import", imp, "--report", root + "/no/such/report", root + "/skins/Full"});
    EXPECT_EQ(cannot.exitCode, 1);
    EXPECT_TRUE(cannot.err.startsWith("trelvane-cli: cannot write the report")) << cannot.err.toStdString();
    EXPECT_FALSE(cannot.err.contains("Skin saved!"));
}

TEST_F(CliExplainTest, FallbackFillsGapsByteForByte)
{
    const QString full = root + "/ref";
    // The reference is converted from the full skin under the name S. The later runs use the same
    // name, so bitmaps() finds their files in the same way.
    ASSERT_EQ(run({"--import", imp, "--dest", full, "--name", "S", root + "/skins/Full"}).exitCode, 0);
    const auto reference = bitmaps(full, "S");

    // A fallback is a skin, with a main.bmp of its own, which the part skin has.
    writePatternBmp(root + "/base/main.bmp", 8, 8, 5);
    // Same size and pattern number as the full skin's extra.bmp, while the main.bmp beside it has
    // number 5 instead of 1. The result can equal the reference only if extra.bmp comes from the
    // fallback and main.bmp still comes from the skin.
    writePatternBmp(root + "/base/extra.bmp", 6, 6, 2);
    // The entries use backslashes and one name in capitals, so the archive serves only if names
    // are matched whatever their separator and case.
    writeZip(root + "/base.wsz", {{"Base\\main.bmp", readFile(root + "/base/main.bmp")},
                                  {"Base\\EXTRA.BMP", readFile(root + "/base/extra.bmp")}});
    for (const QString &fallback : {root + "/base", root + "/base.wsz"}) {
        // The file name keeps the two results apart, in filled/base and filled/base.wsz.
        const QString dest = root + "/filled/" + QFileInfo(fallback).fileName();
        const CliRun r = run({"--import", imp, "--dest", dest, "--name", "S", "--fallback", fallback,
                              "--explain", root + "/skins/Part"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(bitmaps(dest, "S") == reference) << fallback.toStdString();
        EXPECT_EQ(r.out, QString("In skin %1:\n%2:3:1: note: R2,extra.bmp: extra.bmp "
                                 "taken from the fallback skin (the skin lacks it) [fallback-used]\n")
                             .arg(shown(root + "/skins/Part"), shown(imp)));
    }
    // Without the option the gap stays.
    const CliRun plain = run({"--import", imp, "--dest", root + "/plain", "--name", "S", root + "/skins/Part"});
    EXPECT_FALSE(bitmaps(root + "/plain", "S") == reference);

    // A fallback that cannot serve is told once, before any skin.
    writeFile(root + "/broken.wsz", "not an archive");
    for (const QString &bad : {root + "/none", root + "/broken.wsz"}) {
        const CliRun r = run({"--import", imp, "--fallback", bad, root + "/skins/Part", root + "/skins/Full"});
        EXPECT_EQ(r.exitCode, 1);
        // Two skins are given but there is one line in all: the fallback is checked before the
        // batch, and the run ends there.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("trelvane-cli: cannot use the fallback skin " + shown(bad) + ": "))
            << r.err.toStdString();
    }
    // In this test only the runs with an unusable fallback lack --dest, so any file they saved
    // would be here.
    EXPECT_TRUE(files(root + "/out").isEmpty());
}

TEST_F(CliExplainTest, SubstitutesStandInForMissingFiles)
{
    writeFile(root + "/app/digits.imp", "R2,numbers.bmp\r\nZ1,0,0,6,6,0,0\r\n");
    // A template of one line draws its own warning but does not stop the save. This test compares
    // only the bitmaps and looks for one line of output.
    writeFile(root + "/app/digits.skin", "1\r\n");
    writePatternBmp(root + "/skins/Numbers/numbers.bmp", 6, 6, 3);
    // The two skins hold the same picture under different names, so equal results show that
    // nums_ex.bmp was really used in place of numbers.bmp.
    writePatternBmp(root + "/skins/NumsEx/nums_ex.bmp", 6, 6, 3);
    const QString digits = root + "/app/digits.imp";
    ASSERT_EQ(run({"--import", digits, "--dest", root + "/ref", "--name", "S", root + "/skins/Numbers"}).exitCode, 0);
    const CliRun r = run({"--import", digits, "--dest", root + "/sub", "--name", "S", "--substitute",
                          "--explain", root + "/skins/NumsEx"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(bitmaps(root + "/sub", "S") == bitmaps(root + "/ref", "S"));
    // Only this line is looked for, because --explain also lists the warning about the short
    // template.
    EXPECT_TRUE(r.out.contains(":1:1: note: R2,numbers.bmp: numbers.bmp taken from the skin's nums_ex.bmp"))
        << r.out.toStdString();
}

TEST_F(CliExplainTest, UnreadableArchivesAreNotSaved)
{
    QByteArray whole;
    {
        writeZip(root + "/whole.wsz", {{"main.bmp", readFile(root + "/skins/Full/main.bmp")}});
        whole = readFile(root + "/whole.wsz");
    }
    // A zip archive keeps its directory at the end, so the first half still begins like an archive
    // but has lost the list of its entries.
    const std::map<QString, QByteArray> archives = {
        {"empty.wsz", {}},
        {"text.wsz", "just some text\n"},
        {"truncated.wsz", whole.left(whole.size() / 2)},
    };
    for (const auto &[name, bytes] : archives) {
        writeFile(root + "/broken/" + name, bytes);
        const QString archive = shown(root + "/broken/" + name);
        const CliRun r = run({"--import", imp, root + "/broken/" + name});
        EXPECT_EQ(r.exitCode, 1) << name.toStdString();
        // The comparison stops after the colon, since the reason that follows differs from one
        // kind of damage to another.
        EXPECT_TRUE(r.err.startsWith("trelvane-cli: " + archive + ": not saved: cannot read the archive "
                                     + archive + ": "))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Skin saved!"));
    }
    // This has to come before the whole archive is converted, because that run saves into the same
    // folder.
    EXPECT_TRUE(files(root + "/out").isEmpty());
    // The whole archive still converts.
    EXPECT_EQ(run({"--import", imp, root + "/whole.wsz"}).exitCode, 0);
}

TEST_F(CliExplainTest, NothingLoadedWarnsAndStrictRefusesWarnings)
{
    // The skin holds the files the import file names, none of them readable.
    writeFile(root + "/skins/Bare/main.bmp", "no bitmap");
    writeFile(root + "/skins/Bare/extra.bmp", "no bitmap either");
    const QString bare = root + "/skins/Bare";
    // Saved, with a warning even without --explain.
    CliRun r = run({"--import", imp, bare});
    EXPECT_EQ(r.exitCode, 0);
    // The nothing-loaded warning is printed in full and also counted among the 5: two unreadable
    // files, two copies without a source, and this one.
    EXPECT_EQ(r.err, "Skin saved!\ntrelvane-cli: " + shown(bare)
                         + ": warning: none of the files the import file names could be loaded\n"
                           "trelvane-cli: " + shown(bare) + ": 5 warnings (--explain lists them; "
                           "--fallback SKIN would fill main.bmp and extra.bmp)\n");
    EXPECT_EQ(files(root + "/out").size(), 3);
    r = run({"--import", imp, "--explain", "--dest", root + "/e", bare});
    // This warning concerns the run as a whole, so it begins with the skin's path instead of a
    // place in the import file and follows the problems of the single lines.
    EXPECT_TRUE(r.out.endsWith(shown(bare) + ": warning: none of the files the import file names could be "
                                      "loaded (2 tried) [nothing-loaded]\n"))
        << r.out.toStdString();

    // Strict: a run with a warning places nothing; a clean one is saved.
    const QString dest = root + "/strict";
    r = run({"--import", imp, "--strict", "--dest", dest, root + "/skins/Part", root + "/skins/Full", bare});
    EXPECT_EQ(r.exitCode, 1);
    // Strict decides for each skin on its own: the two with warnings leave nothing behind, and the
    // clean one between them is still saved.
    EXPECT_EQ(files(dest), QStringList({"Full.skin", "Full_a.bmp", "Full_b.bmp"}));
    // Part has one warning, so no count of further ones follows. Its stale-source note is not
    // mentioned, as only warnings make strict refuse.
    EXPECT_TRUE(r.err.contains("trelvane-cli: " + shown(root + "/skins/Part") + ": not saved: extra.bmp is not in "
                               "the skin; --strict saves only runs without warnings\n"))
        << r.err.toStdString();
    // Two files unreadable, two copies with no source, nothing loaded.
    EXPECT_TRUE(r.err.contains(shown(bare) + ": not saved: main.bmp is not a readable picture: ")
                && r.err.contains(" (and 4 more warnings); --strict saves only runs without warnings\n"))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count("Skin saved!"), 1);
}

// A template of fewer than four lines gives skin files without the line that
// names their bitmaps, written so all the same: the batch warns once on
// standard error, each run lists the warning with its own (--explain, the
// report), and --strict saves none. A template of four lines is quiet.
TEST_F(CliExplainTest, ShortTemplateWarnsAndStrictRefusesIt)
{
    const QString shortImp = root + "/app/short.imp";
    // The commands are the same as in two.imp, so any difference from the other tests comes from
    // the template alone.
    writeFile(shortImp, readFile(imp));
    writeFile(root + "/app/short.skin", "1\r\n2\r\n3\r\n");
    const QString full = root + "/skins/Full";
    const QString part = root + "/skins/Part";
    const QString warning = shown(shortImp) + ": warning: the template " + shown(root + "/app/short.skin")
                            + " beside it has 3 lines, so the skin files get no line 4 "
                              "naming their bitmaps [template-short]";

    CliRun r = run({"--import", shortImp, "--dest", root + "/plain", full, part});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The warning is printed before the first skin is converted. It appears once for the two
    // skins, and the line for each skin only counts it.
    EXPECT_TRUE(r.err.startsWith("trelvane-cli: " + warning + "\n")) << r.err.toStdString();
    EXPECT_EQ(r.err.count("template-short"), 1);
    EXPECT_EQ(r.err.count("Skin saved!"), 2);
    // The skin file is the template as it stands: without a fourth line there is nothing for the
    // bitmap names to replace.
    EXPECT_EQ(readFile(root + "/plain/Full.skin"), "1\r\n2\r\n3\r\n");
    const CliRun quiet = run({"--import", imp, "--dest", root + "/quiet", full});
    EXPECT_EQ(quiet.err, "Skin saved!\n");
    // Each run counts the template's warning.
    EXPECT_TRUE(r.err.contains("trelvane-cli: " + shown(full) + ": 1 warning (--explain lists them)\n"))
        << r.err.toStdString();

    r = run({"--import", shortImp, "--dest", root + "/explained", "--explain", full, part});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Two headings, one line for Full and three for Part. Full is named here because the
    // template's warning gives it something to list.
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], "In skin " + shown(full) + ":");
    EXPECT_EQ(lines[1], warning);
    EXPECT_EQ(lines[2], "In skin " + shown(part) + ":");
    // The run's own problems first, then the template's.
    EXPECT_TRUE(lines[3].endsWith("[file-missing]")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith("[stale-source]")) << lines[4].toStdString();
    EXPECT_EQ(lines[5], warning);

    r = run({"--import", shortImp, "--dest", root + "/reported", "--report", "-", full});
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(report["saved"].toBool());
    const QJsonArray diagnostics = report["diagnostics"].toArray();
    ASSERT_EQ(diagnostics.size(), 1) << r.out.toStdString();
    EXPECT_EQ(diagnostics[0].toObject()["code"].toString(), "template-short");
    EXPECT_EQ(diagnostics[0].toObject()["severity"].toString(), "warning");

    const QString strict = root + "/strict";
    r = run({"--import", shortImp, "--strict", "--dest", strict, full});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(files(strict).isEmpty());
    // Here the warning appears as a bare reason, without the import file's path, the word
    // "warning" or the code in brackets.
    EXPECT_TRUE(r.err.contains("trelvane-cli: " + shown(full) + ": not saved: the template "
                               + shown(root + "/app/short.skin")
                               + " beside it has 3 lines, so the skin files get no line 4 naming their "
                                 "bitmaps; --strict saves only runs without warnings\n"))
        << r.err.toStdString();
    // The same skin and destination pass with the four-line template, which shows that the
    // template was the only cause of the refusal.
    EXPECT_EQ(run({"--import", imp, "--strict", "--dest", strict, full}).exitCode, 0);
}

TEST_F(CliExplainTest, DryRunWritesNothing)
{
    // Neither folder of this path exists. The checks below look at the upper one, so a run that
    // made only the parent would fail too.
    const QString dest = root + "/not/made";
    CliRun r = run({"--import", imp, "--dry-run", "--dest", dest, root + "/skins/Part", root + "/skins/Full"});
    // Part lacks extra.bmp, yet the dry run exits with 0, as a real save with warnings does.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + "/not"));
    EXPECT_FALSE(r.err.contains("Skin saved!"));
    EXPECT_TRUE(r.err.contains(shown(root + "/skins/Full") + ": dry run: converted, not saved (it would be saved as Full)"))
        << r.err.toStdString();

    // Its report says that nothing was saved, and what would have been.
    r = run({"--import", imp, "--dry-run", "--report", "-", "--dest", dest, root + "/skins/Full"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // Compared with a JSON false rather than through toBool, which also gives false when the key
    // is missing. The report must state the value.
    EXPECT_EQ(report["saved"], QJsonValue(false)) << r.out.toStdString();
    EXPECT_EQ(report["dryRun"], QJsonValue(true));
    // These are the paths a real run would write. A reader has to look at "saved" or "dryRun"
    // before expecting the files to exist.
    EXPECT_EQ(report["files"].toArray(), QJsonArray({dest + "/Full.skin", dest + "/Full_a.bmp",
                                                     dest + "/Full_b.bmp"}));
    EXPECT_FALSE(report.contains("reason"));
    EXPECT_FALSE(QFileInfo::exists(root + "/not"));

    // What would stop a save stops a dry run too.
    QFile::copy(imp, root + "/app/orphan.imp");
    // The copy has no orphan.skin beside it. --check reports a missing template as a warning, but
    // a conversion is refused for it, even one that would write nothing.
    r = run({"--import", root + "/app/orphan.imp", "--dry-run", root + "/skins/Full"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("orphan.skin")) << r.err.toStdString();
    // The last run is the only one here without --dest, so this folder is where its files would
    // have gone.
    EXPECT_TRUE(files(root + "/out").isEmpty());
}

} // namespace
