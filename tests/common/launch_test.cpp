#include "common/launch/launch.h"
#include "common/paths.h"

#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using common::Launch;

// Brings its own line end: the help cases expect it right under the usage line, then a blank line
// before the options.
const QString kAbout = QStringLiteral("Shows SKIN.\n");

// Passes no launch options, so --import is unknown to cases that go through here. The name is
// fixed as well: messages start with "trelvane:" even where a test puts another program's path
// first in the arguments.
common::Launch parseLaunch(const QStringList &arguments)
{
    return common::parseLaunch(arguments, "trelvane", kAbout);
}

class LaunchTest : public ::testing::Test
{
protected:
    // Builds one entry for each kind of name the tables use. The entries are made by absolute
    // path, and the current folder changes last, once the old one is noted.
    void SetUp() override
    {
        root = dir.path();
        QDir().mkpath(root + "/Chrome");
        // Without a preceding "--" this name would look like an option, which is what its case is
        // about.
        QDir().mkpath(root + "/-dashed");
        writeZip(root + "/Packed.WSZ", {{"main.bmp", "x"}});
        writeFile(root + "/main.bmp", "x");
        // Has a skin archive's ending but not its content, so the name alone cannot give it away;
        // the refusal has to come from opening it.
        writeFile(root + "/Broken.wsz", "not an archive");
        writeFile(root + "/fake.wsz/main.bmp", "x"); // a folder named like an archive
        // Relative skins are taken from the folder the program was started in.
        previous = QDir::currentPath();
        QDir::setCurrent(root);
    }
    // The current folder belongs to the whole process, so later tests would inherit it. Going back
    // here also happens before the temporary folder is deleted, as the fixture's members are
    // destroyed after TearDown.
    void TearDown() override { QDir::setCurrent(previous); }

    QTemporaryDir dir;
    QString root, previous;
};

TEST_F(LaunchTest, NamesTheSkinToOpenOrSaysWhyNot)
{
    // A skin that cannot be opened still gives the action Open, with an empty skin and a message;
    // only wrong usage, such as two skins or an unknown option, gives UsageError.
    const struct
    {
        const char *name;
        QStringList arguments;
        Launch::Action action;
        QString skin;  // '@' stands for the fixture's folder: typed in the system's
                       // notation, named with '/' in what the window is given
        QString text;  // a regular expression, or empty
    } cases[] = {
        {"nothing", {}, Launch::Action::Open, "", ""},
        {"a folder", {"@/Chrome"}, Launch::Action::Open, "@/Chrome", ""},
        {"a folder with a trailing separator", {"@/Chrome/"}, Launch::Action::Open, "@/Chrome",
         ""},
        {"relative, with dot parts", {"./Chrome/../Chrome/."}, Launch::Action::Open, "@/Chrome",
         ""},
        {"an archive", {"Packed.WSZ"}, Launch::Action::Open, "@/Packed.WSZ", ""},
        {"a folder named like an archive", {"fake.wsz"}, Launch::Action::Open, "@/fake.wsz", ""},
        {"a name that starts with a dash, after --", {"--", "-dashed"}, Launch::Action::Open,
         "@/-dashed", ""},
        {"a skin that is not there", {"@/Missing"}, Launch::Action::Open, "",
         "^trelvane: cannot open the skin @/Missing: no such file or folder\n$"},
        {"an archive that cannot be read", {"Broken.wsz"}, Launch::Action::Open, "",
         "^trelvane: cannot open the skin Broken.wsz: Unrecognized archive format\n$"},
        {"an empty name", {""}, Launch::Action::Open, "",
         "^trelvane: cannot open the skin : no such file or folder\n$"},
        {"a file that is no skin", {"main.bmp"}, Launch::Action::Open, "",
         "^trelvane: cannot open the skin main.bmp: it is neither a folder nor a skin archive "
         "\\(\\.wsz, \\.zip, \\.tar, \\.tar\\.gz, \\.tgz\\)\n$"},
        {"help", {"--help"}, Launch::Action::Help, "",
         "^Usage: trelvane \\[SKIN\\]\nShows SKIN\\.\n\nOptions:\n.*--version"},
        {"help, short", {"-h"}, Launch::Action::Help, "", "^Usage: trelvane"},
        {"help wins over errors", {"--bogus", "a", "b", "--help"}, Launch::Action::Help, "",
         "^Usage: trelvane"},
        {"version", {"--version"}, Launch::Action::Version, "", "^trelvane \\d+\\.\\d+\n$"},
        {"version, short", {"-v", "@/Chrome"}, Launch::Action::Version, "", "^trelvane \\d"},
        {"an unknown option", {"--bogus", "@/Chrome"}, Launch::Action::UsageError, "",
         "^trelvane: unknown option --bogus\nUsage: trelvane \\[SKIN\\]\n"},
        {"two skins", {"@/Chrome", "Packed.WSZ"}, Launch::Action::UsageError, "",
         "^trelvane: one skin at a time \\(2 were named\\)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The program's own path comes first, as in main's arguments, and is not counted as a
        // skin: the "two skins" case passes three strings and is told that 2 were named.
        QStringList arguments{"/usr/bin/trelvane"};
        // Replacing works in place and the table is const, so a copy of each argument is changed.
        for (const QString &argument : c.arguments)
            arguments << QDir::toNativeSeparators(QString(argument).replace("@", root));
        const Launch launch = parseLaunch(arguments);
        EXPECT_EQ(launch.action, c.action);
        EXPECT_EQ(launch.skin, QString(c.skin).replace("@", root));
        // An empty pattern would match whatever text came back, so silence is checked by
        // comparison instead.
        if (c.text.isEmpty()) {
            EXPECT_EQ(launch.text, "");
        } else {
            // The folder's path goes into a regular expression, so its dots and backslashes are
            // escaped. "@/" is replaced together with its slash, because messages repeat the name
            // as typed, in the system's notation. With the root /tmp/a.b, "@/Missing" becomes
            // /tmp/a\.b/Missing. The dot matches line ends too, which lets ".*--version" in the
            // help case reach across several option lines.
            const QRegularExpression expected(
                QString(c.text).replace(
                    "@/", QRegularExpression::escape(QDir::toNativeSeparators(root + "/"))),
                QRegularExpression::DotMatchesEverythingOption);
            EXPECT_TRUE(expected.match(launch.text).hasMatch()) << launch.text.toStdString();
        }
    }
}

// A skin left out is handed to the window too, by its absolute path, with the
// reason standard error gives.
TEST_F(LaunchTest, ASkinLeftOutIsNamedForTheWindowWithTheReason)
{
    // The last two rows are skins that open: both refusal fields must then stay empty.
    const struct
    {
        const char *argument;
        QString refused; // '@' stands for the fixture's folder
        QString refusal;
    } cases[] = {
        {"Missing", "@/Missing", "no such file or folder"},
        {"./Broken.wsz", "@/Broken.wsz", "Unrecognized archive format"},
        {"@/main.bmp", "@/main.bmp", "it is neither a folder nor a skin archive (.wsz, .zip, .tar, .tar.gz, .tgz)"},
        {"Chrome", "", ""},
        {"Packed.WSZ", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        const Launch launch = parseLaunch({"/usr/bin/orlenda", QString(c.argument).replace("@", root)});
        EXPECT_EQ(launch.refusedSkin, QString(c.refused).replace("@", root));
        EXPECT_EQ(launch.refusal, c.refusal);
        // In each row exactly one of the two paths is set: the skin to open or the one refused.
        EXPECT_EQ(launch.skin.isEmpty(), !launch.refusedSkin.isEmpty());
        if (!launch.refusal.isEmpty()) {
            // Ties the two reports together: for "Missing" the text has to end with ": no such
            // file or folder" and a line end, the same words the window gets.
            EXPECT_TRUE(launch.text.endsWith(": " + launch.refusal + "\n")) << launch.text.toStdString();
        }
    }
}

// The converter's window takes an import file to select: any readable file,
// named before or after the skin; one that cannot be read is said, and the
// window starts without it. Without the option, --import is unknown. Paths
// named in the system's notation come back in the programs' ('/').
TEST_F(LaunchTest, NamesTheImportFileToSelectOrSaysWhyNot)
{
    writeFile(root + "/mine.imp", "W0,1,1\r\n");
    const struct
    {
        const char *name;
        QStringList arguments;
        Launch::Action action;
        QString importFile; // '@' stands for the fixture's folder
        QString skin;
        QString text; // a regular expression, or empty
        bool shown = false; // the arguments in the system's notation
    } cases[] = {
        {"an import file", {"--import", "@/mine.imp"}, Launch::Action::Open, "@/mine.imp", "", ""},
        {"in the system's notation", {"--import", "@/mine.imp", "@/Chrome"}, Launch::Action::Open,
         "@/mine.imp", "@/Chrome", "", true},
        {"relative, after the skin", {"Chrome", "--import", "./mine.imp"}, Launch::Action::Open,
         "@/mine.imp", "@/Chrome", ""},
        {"with an equals sign", {"--import=mine.imp", "Chrome"}, Launch::Action::Open,
         "@/mine.imp", "@/Chrome", ""},
        {"a file that is not there", {"--import", "gone.imp", "Chrome"}, Launch::Action::Open, "",
         "@/Chrome", "^trelvane: cannot open the import file gone.imp: .+\n$"}, // the system's reason
        {"a folder", {"--import", "Chrome"}, Launch::Action::Open, "", "",
         "^trelvane: cannot open the import file Chrome: it is a folder\n$"},
        {"no file after it", {"Chrome", "--import"}, Launch::Action::UsageError, "", "",
         "^trelvane: --import names no file\nUsage: trelvane \\[--import FILE\\] \\[SKIN\\]\n"},
        {"help", {"--help"}, Launch::Action::Help, "", "",
         "^Usage: trelvane \\[--import FILE\\] \\[SKIN\\]\nShows SKIN\\.\n\nOptions:\n  --import FILE  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments{"/usr/bin/trelvane"};
        for (const QString &argument : c.arguments) {
            const QString given = QString(argument).replace("@", root);
            arguments << (c.shown ? common::shown(given) : given);
        }
        const Launch launch = common::parseLaunch(arguments, "trelvane", kAbout, {true});
        EXPECT_EQ(launch.action, c.action);
        EXPECT_EQ(launch.importFile, QString(c.importFile).replace("@", root));
        EXPECT_EQ(launch.skin, QString(c.skin).replace("@", root));
        if (c.text.isEmpty()) {
            EXPECT_EQ(launch.text, "");
        } else {
            const QRegularExpression expected(c.text, QRegularExpression::DotMatchesEverythingOption);
            EXPECT_TRUE(expected.match(launch.text).hasMatch()) << launch.text.toStdString();
        }
    }
    const Launch without = parseLaunch({"/usr/bin/orlenda", "--import", "mine.imp"});
    EXPECT_EQ(without.action, Launch::Action::UsageError);
    EXPECT_TRUE(without.text.startsWith("trelvane: unknown option --import\n"))
        << without.text.toStdString();
}

// Each window program answers help and version without a display, as from a
// terminal with none: its own name, then what it does with SKIN, between the
// usage line and the options.
TEST(LaunchProgramTest, AnswersHelpAndVersionWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const struct
    {
        const char *program;
        const char *path;
        common::LaunchOptions options;
    } programs[] = {{"trelvane", TRELVANE_WINDOW, {true}}, {"orlenda", ORLENDA_WINDOW, {}}};
    for (const auto &p : programs) {
        for (const char *option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(p.program) + " " + option);
            QProcess program;
            program.setProcessEnvironment(environment);
            startsWithoutConsole(program);
            program.start(p.path, {option});
            ASSERT_TRUE(program.waitForFinished(30000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
            EXPECT_EQ(program.readAllStandardError(), "");
            QString output = QString::fromUtf8(program.readAllStandardOutput());
#ifdef Q_OS_WIN
            // Standard output is text there, its lines ended as Windows ends them.
            output.replace("\r\n", "\n");
#endif
            // Without an about text, the help is the usage line and the options.
            const QString bare =
                common::parseLaunch({p.program, option}, p.program, {}, p.options).text;
            if (QString(option) == "--version") {
                EXPECT_EQ(output, bare);
                continue;
            }
            const qsizetype usageEnd = bare.indexOf('\n') + 1;
            EXPECT_TRUE(output.startsWith(bare.left(usageEnd))) << output.toStdString();
            EXPECT_TRUE(output.endsWith(bare.mid(usageEnd))) << output.toStdString();
            EXPECT_GT(output.size(), bare.size() + 1); // what it does with SKIN
        }
    }
}

// Help and version that cannot be written (standard output on a full disk) are
// not lost without a word: each window program says why on standard error and
// exits with 1. The same answer into a file passes and writes it.
TEST(LaunchProgramTest, HelpAndVersionThatCannotBeWrittenAreToldAndFail)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full, where every write fails for want of room";
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const struct
    {
        const char *program;
        const char *path;
        bool takesImportFile;
    } programs[] = {{"trelvane", TRELVANE_WINDOW, true}, {"orlenda", ORLENDA_WINDOW, false}};
    for (const auto &p : programs) {
        for (const char *option : {"--help", "--version"}) {
            for (const QString &out : {dir.filePath("stdout.txt"), QStringLiteral("/dev/full")}) {
                SCOPED_TRACE(std::string(p.program) + " " + option + " > " + out.toStdString());
                const bool full = out == "/dev/full";
                QFile::remove(dir.filePath("stdout.txt"));
                QProcess program;
                program.setProcessEnvironment(environment);
                program.setStandardOutputFile(out);
                startsWithoutConsole(program);
                program.start(p.path, {option});
                ASSERT_TRUE(program.waitForFinished(30000));
                EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(program.exitCode(), full ? 1 : 0);
                const QString told = full ? QStringLiteral("%1: cannot write to standard output: No "
                                                           "space left on device\n")
                                                .arg(p.program)
                                          : QString();
                EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()), told);
                if (!full) {
                    // Its first line: the usage line, or the version.
                    const QString bare =
                        common::parseLaunch({p.program, option}, p.program, {}, {p.takesImportFile}).text;
                    EXPECT_TRUE(QString::fromLocal8Bit(readFile(out)).startsWith(
                        bare.left(bare.indexOf('\n') + 1)));
                }
            }
        }
    }
}

} // namespace
