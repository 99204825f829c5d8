#include "viewer/launcher.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kPaint = QStringLiteral("c:\\progra~1\\access~1\\mspaint.exe ");

struct CommandLineCase
{
    const char *name;
    QString skinPath;
    QString bmpFile;
    QString expected;
};

const CommandLineCase kCommandLineCases[] = {
    {"MainOfAWindowsSkin", "C:\\Skins\\Chrome\\", "main.bmp", kPaint + "\"C:\\Skins\\Chrome\\main.bmp\""},
    {"BeforeAnyFolderWasClicked", "", "main.bmp", kPaint + "\"main.bmp\""},
    {"SlotZeroGivesTheFolderAlone", "C:\\Skins\\Chrome\\", "", kPaint + "\"C:\\Skins\\Chrome\\\""},
    {"NothingAtAll", "", "", kPaint + "\"\""},
    {"SpacesAndCaseKept", "/home/me/My Skins/Iron Bark/", "EQMain.BMP",
     kPaint + "\"/home/me/My Skins/Iron Bark/EQMain.BMP\""},
};

void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaintCommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(PaintCommandLineTest, IsPaintABlankAndTheQuotedFile)
{
    const CommandLineCase &c = GetParam();
    EXPECT_EQ(viewer::paintCommandLine(c.skinPath, c.bmpFile), c.expected);
    EXPECT_EQ(viewer::editRequest(c.skinPath, c.bmpFile).commandLine, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clicks, PaintCommandLineTest, testing::ValuesIn(kCommandLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EditRequest, FindsTheFileInAnyCase)
{
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/MAIN.BMP", 2, 2, 1);
    writePatternBmp(dir.path() + "/Cbuttons.bmp", 2, 2, 2);
    const QString skin = dir.path() + "/";
    EXPECT_EQ(viewer::editRequest(skin, "main.bmp").file, skin + "MAIN.BMP");
    EXPECT_EQ(viewer::editRequest(skin, "cbuttons.bmp").file, skin + "Cbuttons.bmp");
    // The command line keeps the names as the table has them.
    EXPECT_EQ(viewer::editRequest(skin, "main.bmp").commandLine, kPaint + "\"" + skin + "main.bmp\"");
}

TEST(EditRequest, AMissingFileIsStillHandedOver)
{
    QTemporaryDir dir;
    const QString skin = dir.path() + "/";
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
    writeZip(archive, {{"Chrome\\MAIN.BMP", "main bytes"}, {"../evil.bmp", "x"}});
    const QString skin = archive + "/";

    const viewer::EditRequest first = viewer::editRequest(skin, "main.bmp", unpackFolder.path());
    EXPECT_EQ(first.commandLine, kPaint + "\"" + skin + "main.bmp\"");
    ASSERT_TRUE(first.file.startsWith(unpackFolder.path() + "/")) << first.file.toStdString();
    EXPECT_TRUE(first.file.endsWith("/main.bmp"));
    EXPECT_EQ(readFile(first.file), "main bytes");

    // A second double click must not overwrite a copy an editor may hold open.
    writeFile(first.file, "edited");
    const viewer::EditRequest second = viewer::editRequest(skin, "main.bmp", unpackFolder.path());
    EXPECT_NE(second.file, first.file);
    EXPECT_EQ(readFile(second.file), "main bytes");
    EXPECT_EQ(readFile(first.file), "edited");

    // Nothing for a bitmap the archive lacks; nothing ever beside the archive.
    EXPECT_TRUE(viewer::editRequest(skin, "eqmain.bmp", unpackFolder.path()).file.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Chrome.wsz"}));
}

TEST(EditRequest, ASlotWithoutABitmapHasNoFile)
{
    QTemporaryDir dir;
    EXPECT_TRUE(viewer::editRequest(dir.path() + "/", "").file.isEmpty());
    EXPECT_TRUE(viewer::editRequest("", "").file.isEmpty());
}

// Stands in for the desktop: Qt hands it the URLs it is asked to open.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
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
    launcher.start(viewer::editRequest(dir.path() + "/", "main.bmp"));
    launcher.start(viewer::editRequest(dir.path() + "/", ""));
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dir.path() + "/MAIN.BMP"));
}

TEST(DesktopLauncher, HandsOverAwkwardPathsIntact)
{
    QTemporaryDir dir;
    const QString skin = dir.path() + QString::fromUtf8("/-dash #1 'q\"uote' Ünï?%20/");
    writePatternBmp(skin + "main.bmp", 2, 2, 1);
    DesktopRecorder desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    viewer::DesktopLauncher().start(viewer::editRequest(skin, "main.bmp"));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), skin + "main.bmp");
}
#endif

} // namespace

#include "launcher_test.moc"
