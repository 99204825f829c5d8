/*
 * Runs the converter executable as a child process and judges it by exit code, output streams and
 * the files it leaves behind. The fixture builds a small tree in a temporary folder: an import
 * file with its template, two skin folders and an empty output folder. Tests pass arguments
 * through the run helper, then compare the files with the same pattern functions that produced the
 * input. Across the tests, 0 means success, 1 a conversion that failed and 2 a command line that
 * was not accepted.
 */
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one finished process; the -1 default cannot be confused with the expected codes 0, 1
// and 2.
struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

// GoogleTest builds a new fixture object per test, so tests may overwrite the import file or
// template without affecting one another.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        // R3 is out of range on purpose, to provoke the bitmap number message without failing the
        // run. W1,5,5 accounts for the 5 by 5 size expected of the second bitmap.
        writeFile(root + "/app/test.imp",
                  "; the face, whole\r\nR2,main.bmp\r\nW0,20,10\r\nZ0,0,0,20,10,0,0\r\n"
                  "W1,5,5\r\nR3,main.bmp\r\n");
        // The template is found by the import file's base name, so it must stay beside test.imp.
        // Its fourth line, "old", is the one replaced by the bitmap names.
        writeFile(root + "/app/test.skin", "[skin]\r\n2\r\n3\r\nold\r\n5\r\n");
        // The upper-case name here, against main.bmp in the import file, makes the tests depend on
        // a lookup that ignores case. The last argument picks the pattern, so the two skins can be
        // told apart by their pixels.
        writePatternBmp(root + "/skins/Chrome/MAIN.BMP", 20, 10, 1);
        writePatternBmp(root + "/skins/Blue Steel/main.bmp", 20, 10, 2);
        QDir().mkpath(root + "/out");
    }

    CliRun run(const QStringList &arguments, const QString &workingFolder = {})
    {
        QProcess process;
        // Without --dest the converter writes to its working folder, which is why this defaults to
        // the folder the tests inspect.
        process.setWorkingDirectory(workingFolder.isEmpty() ? root + "/out" : workingFolder);
        // QProcess hands over the argument list without a shell, so spaces, quotes and '#' need no
        // escaping.
        process.start(TRELVANE_CLI, arguments);
        // EXPECT rather than ASSERT, because ASSERT macros only compile in functions returning
        // void.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QStringList outFiles(const QString &folder) const
    {
        // Hidden is needed to see ".skin", the file an empty name produces on Unix. Sorting by
        // name lets tests compare against a fixed list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Removes the whole tree when the fixture is destroyed, so it has to live as long as the test.
    QTemporaryDir dir;
    QString root;
};

TEST_F(CliTest, ConvertsOneSkinIntoTheCurrentFolder)
{
    // The trailing slash must not turn the skin name into an empty string.
    const CliRun r = run({"--import", root + "/app/test.imp", root + "/skins/Chrome/"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(readFile(root + "/out/Chrome.skin"), "[skin]\r\n2\r\n3\r\nChrome_a.bmp,Chrome_b.bmp\r\n5\r\n");
    // Every message box text, each time, exactly as it stands.
    EXPECT_EQ(r.err, "Invalid bitmap number (Must be 0 to 2)!\nSkin saved!\n");
    const QImage a(root + "/out/Chrome_a.bmp");
    // QImage comparison also takes the format into account, so the loaded bitmap is first brought
    // to RGB32.
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), patternImage(20, 10, 1));
    EXPECT_EQ(QImage(root + "/out/Chrome_b.bmp").size(), QSize(5, 5));
}

TEST_F(CliTest, ConvertsManySkinsOnFreshBitmapsIntoDest)
{
    // Started from root instead of the output folder, so files can only land in out if --dest is
    // honoured.
    const CliRun r = run({"--import", root + "/app/test.imp", "--dest", root + "/out",
                       root + "/skins/Chrome", root + "/skins/Blue Steel"},
                      root);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"),
              QStringList({"Blue Steel.skin", "Blue Steel_a.bmp", "Blue Steel_b.bmp", "Chrome.skin",
                           "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(r.err.count("Skin saved!"), 2);
    // Each skin starts from a yellow bitmap 1, not from what the previous skin left.
    EXPECT_EQ(QImage(root + "/out/Blue Steel_b.bmp").pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(QImage(root + "/out/Blue Steel_a.bmp").pixel(3, 4), patternPixel(3, 4, 2));
}

TEST_F(CliTest, PackedSkinConvertsLikeItsFolder)
{
    const QString archive = root + "/skins/Chrome Packed.WSZ";
    // The entry uses a backslash, a subfolder and mixed case, and the archive an upper-case
    // extension; output is still named after the archive.
    writeZip(archive, {{"Chrome\\Main.bmp", readFile(root + "/skins/Chrome/MAIN.BMP")}});
    const CliRun r = run({"--import", root + "/app/test.imp", archive, root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"),
              QStringList({"Chrome Packed.skin", "Chrome Packed_a.bmp", "Chrome Packed_b.bmp",
                           "Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(readFile(root + "/out/Chrome Packed_a.bmp"), readFile(root + "/out/Chrome_a.bmp"));
    EXPECT_EQ(readFile(root + "/out/Chrome Packed_b.bmp"), readFile(root + "/out/Chrome_b.bmp"));
}

TEST_F(CliTest, MillionLineTemplateIsCopiedWholeAndHugeImportFileRefused)
{
    QByteArray lines;
    // The lines total 11,888,890 bytes (5,888,890 digits plus six more bytes each), which fits the
    // 12,582,912 reserved.
    lines.reserve(12 << 20);
    for (int i = 0; i < 1000000; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    writeFile(root + "/app/test.skin", lines);
    CliRun r = run({"--import", root + "/app/test.imp", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray skin = readFile(root + "/out/Chrome.skin");
    // Input lines end in a bare LF, so this count shows both that no line was lost and that
    // endings became CRLF.
    EXPECT_EQ(skin.count("\r\n"), 1000000);
    EXPECT_TRUE(skin.endsWith("\r\nline 999999\r\n"));

    QByteArray huge = "W1,5,5\r\n";
    huge += QByteArray(17 << 20, ' ');
    writeFile(root + "/app/huge.imp", huge);
    writeFile(root + "/app/huge.skin", "1\r\n");
    // A separate name is needed because Chrome.skin from the first run is still in the output
    // folder. The template exists, so its absence cannot be the cause of the failure.
    r = run({"--import", root + "/app/huge.imp", "--name", "Huge", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("huge.imp is too large")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(root + "/out/Huge.skin"));
}

TEST_F(CliTest, AwkwardPathsWorkEverywhere)
{
    // Spaces, quotes, '#', non-ASCII letters and leading dashes in the import
    // file's folder and name, the skin folder and the destination.
    const QString odd = QString::fromUtf8("-odd #1 'q\"uote' Ünï");
    const QString app = root + "/" + odd;
    writeFile(app + "/-my imp #2.imp", readFile(root + "/app/test.imp"));
    writeFile(app + "/-my imp #2.skin", readFile(root + "/app/test.skin"));
    writePatternBmp(root + "/skins/" + odd + "/main.bmp", 20, 10, 3);
    const QString dest = root + "/out/" + odd;
    QDir().mkpath(dest);
    // A relative skin folder with a leading dash comes after "--".
    const CliRun r = run({"--import", app + "/-my imp #2.imp", "--dest", dest, "--", odd},
                         root + "/skins");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(dest), QStringList({odd + ".skin", odd + "_a.bmp", odd + "_b.bmp"}));
    EXPECT_EQ(QImage(dest + "/" + odd + "_a.bmp").pixel(2, 3), patternPixel(2, 3, 3));
}

TEST_F(CliTest, EmptyNameIsAllowed)
{
    // An empty name counts as given, so it does not fall back to the folder name Chrome.
    const CliRun r = run({"--import", root + "/app/test.imp", "--name", "", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"), QStringList({".skin", "_a.bmp", "_b.bmp"}));
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndTheUsage)
{
    const QString imp = root + "/app/test.imp";
    const QString chrome = root + "/skins/Chrome";
    // In order: no import file, no skin, one name for two skins, an unknown option, and an option
    // lacking its value.
    for (const QStringList &arguments :
         {QStringList{chrome}, QStringList{"--import", imp},
          QStringList{"--import", imp, "--name", "X", chrome, chrome},
          QStringList{"--bogus", "--import", imp, chrome}, QStringList{"--import"}}) {
        const CliRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage:")) << r.err.toStdString();
    }
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());
}

TEST_F(CliTest, HelpAndVersion)
{
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--import <FILE>"));
    EXPECT_TRUE(help.out.contains("SKIN_FOLDER"));
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.contains("trelvane-cli 1.0"));
}

TEST_F(CliTest, FailuresNameTheFileAndExitWithOne)
{
    // The name labels assertion failures; mentions is the text that must appear in the error
    // output.
    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *mentions;
    };
    // Copied without a matching orphan.skin, which makes the template the missing piece.
    QFile::copy(root + "/app/test.imp", root + "/app/orphan.imp");
    const QString chrome = root + "/skins/Chrome";
    const std::vector<Case> cases = {
        {"MissingTemplate", {"--import", root + "/app/orphan.imp", chrome}, "orphan.skin"},
        {"MissingImportFile", {"--import", root + "/app/none.imp", chrome}, "none.imp"},
        {"DestinationIsAFile",
         {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin", chrome},
         "test.skin is not a folder"},
        {"NotAFolder", {"--import", root + "/app/test.imp", root + "/skins/Nope"}, "skins/Nope"},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(c.mentions)) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Skin saved!")) << c.name;
    }
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());

    // One good skin among bad ones still gets saved; the status tells of the bad one.
    const CliRun mixed = run({"--import", root + "/app/test.imp", root + "/skins/Nope", chrome});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(outFiles(root + "/out").size(), 3);
}

// Uses the sample files from the binary folder instead of the fixture's tree, so it depends on
// them being deployed there.
TEST(CliDemo, ConvertsTheDemoSkinWithTheSampleImportFile)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir out;
    QProcess process;
    process.setWorkingDirectory(out.path());
    process.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", bin + "/skins/Ironbark"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    // An exact match, so the sample import file must not trigger any other message.
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              QStringList({"Ironbark.skin", "Ironbark_a.bmp", "Ironbark_b.bmp"}));
    // The import file paints over both red and yellow starting bitmaps.
    const QImage a(out.path() + "/Ironbark_a.bmp");
    EXPECT_NE(a.pixel(a.width() / 2, 40), qRgb(255, 0, 0));
}

} // namespace
