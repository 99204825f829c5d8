#include "viewer/launcher.h"
#include "common/platform/platform.h"
#include "support/archives.h"
#include "support/filesystemcalls.h"
#include "support/windowsprograms.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Windows' file names ignore case: there a name is found as it is asked for,
// and elsewhere as the folder holds it.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// Returns an AssertionResult rather than a bool, so that a failing EXPECT_TRUE prints both paths.
testing::AssertionResult isFound(const QString &found, const QString &onDisk)
{
    if (found.compare(onDisk, kNameCase) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << found.toStdString() << " found, not "
                                       << onDisk.toStdString();
}

struct CommandLineCase
{
    const char *name;
    QString paint;
    QString file; // the folder, for the slot that shows no bitmap
    QString expected;
    bool noBitmap = false;
};

// Written with forward slashes, so the expected backslashes show that the program's path is
// converted as well as the file's. It must stay above the table, which copies it during start-up
// in order of definition.
const QString kPaint = QStringLiteral("C:/Windows/system32/mspaint.exe");

const CommandLineCase kCommandLineCases[] = {
    {"MainOfAWindowsSkin", kPaint, "C:/Program Files/Winamp/Skins/Chrome/main.bmp",
     "\"C:\\Windows\\system32\\mspaint.exe\" \"C:\\Program Files\\Winamp\\Skins\\Chrome\\main.bmp\""},
    {"OnAShare", kPaint, "//server/share/Skins/Chrome/EQMain.BMP",
     "\"C:\\Windows\\system32\\mspaint.exe\" \"\\\\server\\share\\Skins\\Chrome\\EQMain.BMP\""},
    {"TypedInWindowsNotation", "D:\\Tools\\mspaint.exe", "C:\\Skins\\Café\\main.bmp",
     "\"D:\\Tools\\mspaint.exe\" \"C:\\Skins\\Café\\main.bmp\""},
    {"NoFileStartsNothing", kPaint, "", ""},
    // The slot that shows no bitmap: the folder alone, its trailing separator
    // kept; before any folder was clicked, empty quotes.
    {"NoBitmapTheFolderAlone", kPaint, "C:/Skins/Chrome/",
     "\"C:\\Windows\\system32\\mspaint.exe\" \"C:\\Skins\\Chrome\\\"", true},
    {"NoBitmapBeforeAnyFolder", kPaint, "", "\"C:\\Windows\\system32\\mspaint.exe\" \"\"", true},
};

// googletest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaintCommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

// Built the same on every system: it is Windows' own.
TEST_P(PaintCommandLineTest, IsPaintABlankAndTheFileEachQuoted)
{
    const CommandLineCase &c = GetParam();
    EXPECT_EQ(c.noBitmap ? viewer::paintFolderCommandLine(c.paint, c.file) : viewer::paintCommandLine(c.paint, c.file),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clicks, PaintCommandLineTest, testing::ValuesIn(kCommandLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PaintProgram, TheFirstFolderOfTheSearchPathThatHoldsItElseTheSystemFolder)
{
    QTemporaryDir dir;
    const QString tools = dir.path() + "/Tools", other = dir.path() + "/Other",
                  system = dir.path() + "/System32";
    QDir().mkpath(tools);
    QDir().mkpath(other);
    QDir().mkpath(system);
    const QStringList searchPath{"", tools, other};
    EXPECT_TRUE(isFound(viewer::paintProgram(searchPath, system), system + "/mspaint.exe"));
    EXPECT_TRUE(isFound(viewer::paintProgram({}, system), system + "/mspaint.exe"));

    writeFile(other + "/MSPaint.EXE", "x");
    EXPECT_TRUE(isFound(viewer::paintProgram(searchPath, system), other + "/MSPaint.EXE"));
    writeFile(tools + "/mspaint.exe", "x");
    EXPECT_TRUE(isFound(viewer::paintProgram(searchPath, system), tools + "/mspaint.exe"));
    EXPECT_TRUE(isFound(viewer::paintProgram({other, tools}, system), other + "/MSPaint.EXE"));
    // A folder of that name is no program.
    QDir().mkpath(dir.path() + "/Folder/mspaint.exe");
    EXPECT_TRUE(
        isFound(viewer::paintProgram({dir.path() + "/Folder"}, system), system + "/mspaint.exe"));
#ifdef Q_OS_WIN
    // The system's search path and folder come in Windows' notation.
    EXPECT_TRUE(isFound(viewer::paintProgram({QDir::toNativeSeparators(other)},
                                             QDir::toNativeSeparators(system)),
                        other + "/MSPaint.EXE"));
#endif
}

#ifdef Q_OS_WIN
// Where Paint is there, it is started on the file found; before any folder was
// clicked, on the bitmap's name alone, which it finds in the working folder it
// shares with the viewer.
TEST(EditRequest, OnWindowsPaintIsStartedOnTheFoundFile)
{
    const PaintOnThePath paint;
    ASSERT_TRUE(viewer::hasPaint(viewer::paintProgram()));
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/MAIN.BMP", 2, 2, 1);
    const QString skin = dir.path() + "/";
    const viewer::EditRequest request = viewer::editRequest(skin, "main.bmp");
    EXPECT_EQ(request.commandLine, viewer::paintCommandLine(viewer::paintProgram(), request.file));
    EXPECT_TRUE(request.commandLine.endsWith(" \"" + QDir::toNativeSeparators(skin) + "MAIN.BMP\"",
                                             Qt::CaseInsensitive))
        << request.commandLine.toStdString();
    const viewer::EditRequest noFolder = viewer::editRequest("", "eqmain.bmp");
    EXPECT_EQ(noFolder.commandLine, "\"" + QDir::toNativeSeparators(paint.paint()) + "\" \"eqmain.bmp\"");
    EXPECT_EQ(noFolder.file, QDir::currentPath() + "/eqmain.bmp");
    EXPECT_EQ(viewer::requestFor(request.file).commandLine, request.commandLine);
}
#endif

TEST(EditRequest, FindsTheFileInAnyCase)
{
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/MAIN.BMP", 2, 2, 1);
    writePatternBmp(dir.path() + "/Cbuttons.bmp", 2, 2, 2);
    const QString skin = dir.path() + "/";
    EXPECT_TRUE(isFound(viewer::editRequest(skin, "main.bmp").file, skin + "MAIN.BMP"));
    EXPECT_TRUE(isFound(viewer::editRequest(skin, "cbuttons.bmp").file, skin + "Cbuttons.bmp"));
}

TEST(EditRequest, AMissingFileIsStillHandedOver)
{
    QTemporaryDir dir;
    const QString skin = dir.path() + "/";
    // Compared exactly, without isFound: with no file on disk to take a spelling from, the name
    // stays as it was asked for.
    EXPECT_EQ(viewer::editRequest(skin, "pltext.bmp").file, skin + "pltext.bmp");
}

TEST(EditRequest, BeforeAnyFolderTheNameIsTakenInTheWorkingFolder)
{
    EXPECT_EQ(viewer::editRequest("", "main.bmp").file, QDir::currentPath() + "/main.bmp");
}

TEST(EditRequest, PackedSkinUnpacksTheOneBitmapPrivately)
{
    QTemporaryDir dir, unpackFolder;
    const QString archive = dir.path() + "/Chrome.wsz";
    // The first entry has a backslash and capitals, yet must be found as main.bmp. The second
    // names a place above the folder it would be unpacked into.
    writeZip(archive, {{"Chrome\\MAIN.BMP", "main bytes"}, {"../evil.bmp", "x"}});
    const QString skin = archive + "/";

    const viewer::EditRequest first = viewer::editRequest(skin, "main.bmp", unpackFolder.path());
    ASSERT_TRUE(first.file.startsWith(unpackFolder.path() + "/")) << first.file.toStdString();
    EXPECT_TRUE(first.file.endsWith("/main.bmp"));
    EXPECT_EQ(readFile(first.file), "main bytes");

    // A second double click must not overwrite a copy an editor may hold open.
    writeFile(first.file, "edited");
    // The same question again gives a new path with the archive's bytes, so the edited first copy
    // keeps its content.
    const viewer::EditRequest second = viewer::editRequest(skin, "main.bmp", unpackFolder.path());
    EXPECT_NE(second.file, first.file);
    EXPECT_EQ(readFile(second.file), "main bytes");
    EXPECT_EQ(readFile(first.file), "edited");

    // Nothing for a bitmap the archive lacks; nothing ever beside the archive.
    EXPECT_TRUE(viewer::editRequest(skin, "eqmain.bmp", unpackFolder.path()).file.isEmpty());
    // The archive must still be alone in its folder after three requests, one of them for a bitmap
    // it lacks.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Chrome.wsz"}));
}

// A copy that cannot be written whole hands nothing over and leaves nothing
// in the unpack folder: no copy, no temporary file, no folder of its own.
TEST(EditRequest, ACopyThatCannotBeWrittenLeavesNothing)
{
    using Kind = FileSystemCalls::Kind;
    QTemporaryDir dir, unpackFolder;
    const QString archive = dir.path() + "/Chrome.wsz";
    writeZip(archive, {{"main.bmp", "main bytes"}});
    for (const Kind kind : {Kind::SyncFile, Kind::Replace}) {
        SCOPED_TRACE(int(kind));
        FileSystemCalls calls;
        calls.fail(kind, {}, "Input/output error (made by the test)");
        const viewer::EditRequest request = viewer::editRequest(archive + "/", "main.bmp", unpackFolder.path());
        EXPECT_TRUE(request.file.isEmpty()) << request.file.toStdString();
        EXPECT_FALSE(request.origin);
        EXPECT_EQ(QDir(unpackFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// The slot that shows no bitmap has no file. On Windows Paint is started on the
// skin's folder alone, a packed skin's too, or on nothing before any folder was
// clicked; elsewhere the desktop's editor is given nothing, and the user is
// told why.
TEST(EditRequest, ASlotWithoutABitmapHasNoFile)
{
    QTemporaryDir dir, unpackFolder;
    writePatternBmp(dir.path() + "/main.bmp", 2, 2, 1);
    writeZip(dir.path() + "/Chrome.wsz", {{"main.bmp", "main bytes"}});
    const struct
    {
        const char *name;
        QString skin;
    } cases[] = {
        {"a folder", dir.path() + "/"},
        {"a packed skin", dir.path() + "/Chrome.wsz/"},
        {"before any folder", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const viewer::EditRequest request = viewer::editRequest(c.skin, "", unpackFolder.path());
        EXPECT_TRUE(request.file.isEmpty()) << request.file.toStdString();
        EXPECT_FALSE(request.origin);
#ifdef Q_OS_WIN
        EXPECT_EQ(request.commandLine, viewer::paintFolderCommandLine(viewer::paintProgram(), c.skin));
        EXPECT_EQ(request.why, "");
#else
        EXPECT_EQ(request.commandLine, "");
        EXPECT_EQ(request.why, "this slot shows no bitmap");
#endif
    }
    EXPECT_EQ(QDir(unpackFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// Stands in for the desktop: Qt hands it the URLs it is asked to open.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Qt calls this by its name, given as text to setUrlHandler, so it must stay a slot taking one
    // QUrl. That needs Q_OBJECT and the moc file included at the end.
    void open(const QUrl &url) { opened.append(url); }
};

#ifndef Q_OS_WIN

TEST(DesktopLauncher, OpensTheFoundFileWithTheDesktop)
{
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/MAIN.BMP", 2, 2, 1);
    DesktopRecorder desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");

    viewer::DesktopLauncher launcher;
    EXPECT_EQ(launcher.start(viewer::editRequest(dir.path() + "/", "main.bmp")), "");
    // A request without a file also returns an empty string, so only the count of opened URLs
    // shows that nothing was started.
    EXPECT_EQ(launcher.start(viewer::editRequest(dir.path() + "/", "")), "");
    // The handler holds for the whole process. It is unset before the ASSERT, which may leave the
    // test early.
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dir.path() + "/MAIN.BMP"));
}

TEST(DesktopLauncher, HandsOverAwkwardPathsIntact)
{
    QTemporaryDir dir;
    // In a URL parsed from plain text, # would begin a fragment, ? a query, and %20 would turn
    // into a blank. The path must come back from toLocalFile with all of them in place.
    const QString skin = dir.path() + QString::fromUtf8("/-dash #1 'q\"uote' Ünï?%20/");
    writePatternBmp(skin + "main.bmp", 2, 2, 1);
    DesktopRecorder desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    EXPECT_EQ(viewer::DesktopLauncher().start(viewer::editRequest(skin, "main.bmp")), "");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), skin + "main.bmp");
}

// Here no desktop takes files: the launcher says that nothing was started.
TEST(DesktopLauncher, SaysWhenNoProgramTakesTheFile)
{
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/main.bmp", 2, 2, 1);
    // The tests above have unset their handler, so this request reaches the system itself and not
    // a recorder.
    EXPECT_EQ(viewer::DesktopLauncher().start(viewer::editRequest(dir.path() + "/", "main.bmp")),
              "No program could be started on " + dir.path() + "/main.bmp");
}
#else

// The command line alone says what is started: a program that is there starts
// (the system's command interpreter, which ends at once), one that is missing
// is told with the system's reason. Without one, as where Paint is missing, the
// file goes to the program the user chose for its type, or the system says why
// there is none; no file starts nothing.
TEST(DesktopLauncher, StartsTheCommandLineOrSaysWhyNot)
{
    QTemporaryDir dir;
    viewer::EditRequest request;
    EXPECT_EQ(viewer::DesktopLauncher().start(request), "");

    request.file = dir.path() + "/main.bmp";
    request.commandLine = viewer::paintCommandLine(dir.path() + "/missing/mspaint.exe", request.file);
    const QString failed = viewer::DesktopLauncher().start(request);
    const QString says = "Paint could not be started with " + request.commandLine + ": ";
    EXPECT_TRUE(failed.startsWith(says)) << failed.toStdString();
    EXPECT_GT(failed.size(), says.size()) << "the system's reason is missing";

    request.commandLine = "\"" + QDir::toNativeSeparators(platform::systemFolder()) + "\\cmd.exe\" /c exit";
    EXPECT_EQ(viewer::DesktopLauncher().start(request), "");

    request.commandLine.clear();
    request.file = dir.path() + "/main.trelvane-none";
    writeFile(request.file, "BM");
    const QString none = viewer::DesktopLauncher().start(request);
    const QString saysNone = "No program could be started on " + QDir::toNativeSeparators(request.file) + ": ";
    EXPECT_TRUE(none.startsWith(saysNone)) << none.toStdString();
    EXPECT_GT(none.size(), saysNone.size()) << "the system's reason is missing";

    const QString copy = dir.path() + "/copy.bmp";
    const ChosenFileType chosen(".trelvane-bmp", {{"edit", copyCommand(copy)}});
    request.file = dir.path() + "/main.trelvane-bmp";
    writeFile(request.file, "BM edited");
    EXPECT_EQ(viewer::DesktopLauncher().start(request), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(copy) == "BM edited"; }, 20000));
}
#endif

} // namespace

#include "launcher_test.moc"
