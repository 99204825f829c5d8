#include "support/systemreasons.h"
#include "support/archives.h"
#include "common/platform/platform.h"
#include "converter/outputfiles.h"
#include "support/fixtures.h"
#include "support/privileges.h"
#include "support/stopping.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        writeFile(root + "/app/test.imp",
                  "; the face, whole\r\nR2,main.bmp\r\nW0,20,10\r\nZ0,0,0,20,10,0,0\r\n"
                  "W1,5,5\r\nR3,main.bmp\r\n");
        writeFile(root + "/app/test.skin", "[skin]\r\n2\r\n3\r\nold\r\n5\r\n");
        writePatternBmp(root + "/skins/Chrome/MAIN.BMP", 20, 10, 1);
        writePatternBmp(root + "/skins/Blue Steel/main.bmp", 20, 10, 2);
        QDir().mkpath(root + "/out");
    }

    CliRun run(const QStringList &arguments, const QString &workingFolder = {},
               const QByteArray &input = {})
    {
        QProcess process;
        process.setWorkingDirectory(workingFolder.isEmpty() ? root + "/out" : workingFolder);
        process.start(TRELVANE_CLI, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), printedText(process.readAllStandardOutput()),
                printedText(process.readAllStandardError())};
    }

    QStringList outFiles(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Every file of a folder with its bytes.
    std::map<QString, QByteArray> contents(const QString &folder) const
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : outFiles(folder))
            files[name] = readFile(folder + "/" + name);
        return files;
    }

    // The bytes of the files one skin gives when converted alone.
    std::map<QString, QByteArray> alone(const QString &importFile, const QString &skin)
    {
        const QString dest = root + "/alone/" + QString::number(++mAlone);
        const CliRun r = run({"--import", importFile, "--dest", dest, skin});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return contents(dest);
    }

    QTemporaryDir dir;
    QString root;
    int mAlone = 0;
};

TEST_F(CliTest, ConvertsOneSkinIntoTheCurrentFolder)
{
    const CliRun r = run({"--import", root + "/app/test.imp", root + "/skins/Chrome/"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    EXPECT_EQ(readFile(root + "/out/Chrome.skin"), "[skin]\r\n2\r\n3\r\nChrome_a.bmp,Chrome_b.bmp\r\n5\r\n");
    // Every message box text, each time, exactly as it stands.
    EXPECT_EQ(r.err, "Invalid bitmap number (Must be 0 to 2)!\nSkin saved!\n");
    const QImage a(root + "/out/Chrome_a.bmp");
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), patternImage(20, 10, 1));
    EXPECT_EQ(QImage(root + "/out/Chrome_b.bmp").size(), QSize(5, 5));
}

TEST_F(CliTest, ConvertsManySkinsOnFreshBitmapsIntoDest)
{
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
    lines.reserve(12 << 20);
    for (int i = 0; i < 1000000; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    writeFile(root + "/app/test.skin", lines);
    CliRun r = run({"--import", root + "/app/test.imp", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray skin = readFile(root + "/out/Chrome.skin");
    EXPECT_EQ(skin.count("\r\n"), 1000000);
    EXPECT_TRUE(skin.endsWith("\r\nline 999999\r\n"));

    QByteArray huge = "W1,5,5\r\n";
    huge += QByteArray(17 << 20, ' ');
    writeFile(root + "/app/huge.imp", huge);
    writeFile(root + "/app/huge.skin", "1\r\n");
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
    const CliRun r = run({"--import", root + "/app/test.imp", "--name", "", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"), QStringList({".skin", "_a.bmp", "_b.bmp"}));
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndTheUsage)
{
    const QString imp = root + "/app/test.imp";
    const QString chrome = root + "/skins/Chrome";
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
    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *mentions;
    };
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

TEST_F(CliTest, EverySkinOfABatchStartsOnFreshBitmaps)
{
    // Skin A paints bitmap 1; skin B has no main.bmp, so its bitmap 1 is what a
    // fresh converter gives, whatever A left and however many jobs run.
    writeFile(root + "/app/paint.imp", "R2,main.bmp\r\nZ1,0,0,10,10,2,3\r\nZ0,0,0,20,10,0,0\r\n");
    writeFile(root + "/app/paint.skin", "1\r\n2\r\n3\r\n4\r\n");
    writeFile(root + "/skins/Bare/readme.txt", "no bitmaps here");
    const auto bare = alone(root + "/app/paint.imp", root + "/skins/Bare");
    for (const char *jobs : {"1", "2"}) {
        const QString dest = root + "/out/j" + jobs;
        const CliRun r = run({"--import", root + "/app/paint.imp", "--dest", dest, "-j", jobs,
                              root + "/skins/Chrome", root + "/skins/Bare"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(dest + "/Bare_b.bmp"), bare.at("Bare_b.bmp")) << jobs;
        EXPECT_EQ(readFile(dest + "/Bare_a.bmp"), bare.at("Bare_a.bmp")) << jobs;
        EXPECT_EQ(QImage(dest + "/Chrome_b.bmp").pixel(2, 3), patternPixel(0, 0, 1)) << jobs;
    }
}

TEST_F(CliTest, SameFilesAndMessagesForAnyNumberOfJobs)
{
    // Sixteen skins of every kind: whole, missing their bitmap, packed, broken,
    // not a skin at all, and two clashing names.
    QStringList skins;
    for (int i = 0; i < 10; ++i) {
        const QString skin = root + "/many/skin" + QString::number(i);
        if (i % 3 != 2)
            writePatternBmp(skin + "/main.bmp", 20 + i, 10 + i, i);
        else
            writeFile(skin + "/other.bmp", "x");
        skins << skin;
    }
    writeZip(root + "/many/packed.wsz", {{"main.bmp", readFile(root + "/skins/Chrome/MAIN.BMP")}});
    writeFile(root + "/many/broken/main.bmp", "BM not really");
    writeFile(root + "/many/file.txt", "x");
    skins << root + "/many/packed.wsz" << root + "/many/broken" << root + "/many/file.txt"
          << root + "/skins/Chrome" << root + "/many/missing" << root + "/skins/Blue Steel";
    writePatternBmp(root + "/other/SKIN3/main.bmp", 7, 7, 7);
    skins << root + "/other/SKIN3";
    ASSERT_GE(skins.size(), 16);

    const QString imp = root + "/app/test.imp";
    const CliRun one = run(QStringList{"--import", imp, "--dest", root + "/j1", "-j", "1"} + skins);
    const CliRun many = run(QStringList{"--import", imp, "--dest", root + "/j16", "--jobs", "16"} + skins);
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(many.exitCode, one.exitCode);
    EXPECT_EQ(many.err, one.err);
    const auto files = contents(root + "/j1");
    EXPECT_EQ(files.size(), 3u * 14);
    EXPECT_TRUE(contents(root + "/j16") == files);
    // Each skin's lines name it and come in the order the skins were given.
    const QStringList lines = one.err.split('\n', Qt::SkipEmptyParts);
    qsizetype at = 0;
    for (const QString &skin : skins) {
        const qsizetype next = lines.indexOf(QRegularExpression("^(trelvane-cli: )?"
                                                                + QRegularExpression::escape(skin) + ": .*"),
                                             at);
        EXPECT_GE(next, at) << skin.toStdString();
        at = std::max(at, next);
    }
    EXPECT_TRUE(lines.contains(root + "/skins/Chrome: Skin saved!"));
    EXPECT_TRUE(lines.contains(root + "/skins/Chrome: Invalid bitmap number (Must be 0 to 2)!"));
}

TEST_F(CliTest, SameNameTwiceSavesTheFirstOnly)
{
    writePatternBmp(root + "/b/Chrome/main.bmp", 20, 10, 5);
    QDir().mkpath(root + "/c");
    writeZip(root + "/c/CHROME.wsz", {{"main.bmp", readFile(root + "/b/Chrome/main.bmp")}});
    const auto first = alone(root + "/app/test.imp", root + "/skins/Chrome");
    const QStringList later = {root + "/b/Chrome", root + "/c/CHROME.wsz"};
    const CliRun r = run(QStringList{"--import", root + "/app/test.imp", root + "/skins/Chrome"} + later);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contents(root + "/out") == first);
    EXPECT_EQ(r.err.count("Skin saved!"), 1);
    for (const QString &skin : later)
        EXPECT_TRUE(r.err.contains(skin + ": not saved: ") && r.err.contains("taken by " + root + "/skins/Chrome"))
            << r.err.toStdString();
}

TEST_F(CliTest, SkinListsTakeAnyName)
{
#ifdef Q_OS_WIN
    // Windows allows no double quote, line end or tab in a name.
    const QStringList odd = {QString::fromUtf8("with space"), "it's 'quoted'", "semi;colon,comma",
                             QString::fromUtf8("Ünïcødé €"), "-dash", "[brackets] (1)"};
#else
    const QStringList odd = {QString::fromUtf8("with space"), "it's \"quoted\"", "new\nline",
                             QString::fromUtf8("Ünïcødé €"), "-dash", "tab\there"};
#endif
    QByteArray nul, lines;
    qsizetype listed = 0; // the names a list of lines can hold
    for (const QString &name : odd) {
        writePatternBmp(root + "/odd/" + name + "/main.bmp", 20, 10, 4);
        nul += QFile::encodeName(root + "/odd/" + name) + '\0';
        if (!name.contains('\n')) {
            lines += QFile::encodeName(root + "/odd/" + name) + "\r\n\n";
            ++listed;
        }
    }
    CliRun r = run({"--import", root + "/app/test.imp", "--dest", root + "/nuls", "--skins-from", "-", "-0"},
                   root, nul);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("Skin saved!"), odd.size());
    for (const QString &name : odd)
        EXPECT_EQ(readFile(root + "/nuls/" + name + "_a.bmp"), readFile(root + "/nuls/with space_a.bmp"))
            << name.toStdString();
    EXPECT_EQ(outFiles(root + "/nuls").size(), 3 * odd.size());

    writeFile(root + "/list.txt", lines);
    r = run({"--import", root + "/app/test.imp", "--dest", root + "/lines", "--skins-from",
             root + "/list.txt", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/lines").size(), 3 * listed + 3);

    r = run({"--import", root + "/app/test.imp", "--skins-from", root + "/nolist.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nolist.txt: " + systemReason(SystemFailure::NoSuchFile))) << r.err.toStdString();
}

TEST_F(CliTest, ProblemsOfEverySkinAreToldOnceBeforeAny)
{
    struct Case
    {
        const char *name;
        QStringList options;
        QString line;
    };
    const std::vector<Case> cases = {
        {"MissingImportFile", {"--import", root + "/app/none.imp"},
         "trelvane-cli: cannot read the import file %1/app/none.imp: "
             + systemReason(SystemFailure::NoSuchFile) + "\n"},
        {"ImportFileIsAFolder", {"--import", root + "/app"},
         "trelvane-cli: cannot read the import file %1/app: " + systemReason(SystemFailure::IsAFolder)
             + "\n"},
        {"DestinationIsAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin"},
         "trelvane-cli: the destination %1/app/test.skin is not a folder\n"},
        {"DestinationBelowAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin/x"},
         "trelvane-cli: cannot make the destination folder %1/app/test.skin/x: Not a directory\n"},
    };
    const QStringList skins = {root + "/skins/Chrome", root + "/skins/Blue Steel", root + "/skins/Chrome"};
    for (const Case &c : cases) {
        const CliRun r = run(c.options + skins);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err, c.line.arg(root)) << c.name;
    }
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());

    // A destination that does not exist is made, with its parents.
    const CliRun made = run({"--import", root + "/app/test.imp", "--dest", root + "/new/deep/dest",
                             root + "/skins/Chrome"});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(outFiles(root + "/new/deep/dest"), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

TEST_F(CliTest, AnImportFileTheUserMayNotReadIsToldOnceWithTheSystemsReason)
{
    REQUIRE_PERMISSIONS_THAT_BIND();
    writeFile(root + "/app/unreadable.imp", "W1,5,5\r\n");
    ASSERT_TRUE(closeFileToReading(root + "/app/unreadable.imp", true));
    const CliRun r = run({"--import", root + "/app/unreadable.imp", root + "/skins/Chrome",
                          root + "/skins/Blue Steel"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("trelvane-cli: cannot read the import file %1/app/unreadable.imp: ")
                         .arg(root)
                         + systemReason(SystemFailure::Denied) + "\n");
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());
}

TEST_F(CliTest, SkinNames)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QString workingFolder;
        int exitCode;
        QStringList files;
        const char *says;
    };
    const QString imp = root + "/app/test.imp";
    const std::vector<Case> cases = {
        {"Dot", {"--import", imp, "--dest", root + "/out", "."}, root + "/skins/Chrome", 0,
         {"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}, "Skin saved!"},
        {"DotDotInAPath", {"--import", imp, "--dest", root + "/out", "Chrome/sub/.."}, root + "/skins", 0,
         {"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}, "Skin saved!"},
        {"NameWithASeparator", {"--import", imp, "--name", "a/b", root + "/skins/Chrome"}, {}, 2, {},
         "--name is a name, not a path: a/b"},
        {"NameNotInWindows1252", {"--import", imp, "--name", QString::fromUtf8("Ĉaŭ"), root + "/skins/Chrome"},
         {}, 1, {}, "has letters that Windows-1252 cannot write"},
        {"NameInWindows1252", {"--import", imp, "--name", QString::fromUtf8("Café€"), root + "/skins/Chrome"},
         {}, 0, {QString::fromUtf8("Café€.skin"), QString::fromUtf8("Café€_a.bmp"), QString::fromUtf8("Café€_b.bmp")},
         "Skin saved!"},
    };
    QDir().mkpath(root + "/skins/Chrome/sub");
    for (const Case &c : cases) {
        QDir(root + "/out").removeRecursively();
        QDir().mkpath(root + "/out");
        const CliRun r = run(c.arguments, c.workingFolder);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(outFiles(root + "/out"), c.files) << c.name;
        EXPECT_TRUE(r.err.contains(c.says)) << c.name << ": " << r.err.toStdString();
    }
}

// Runs killed at many moments leave each final name with a whole file, the old
// or the new one; the next run removes the temporary files of a killed run and
// keeps those of a run still going.
TEST(CliKill, KilledBatchesLeaveOnlyWholeFiles)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray imp = readFile(bin + "/winamp.imp");
    const QByteArray skin = readFile(bin + "/winamp.skin");
    writeFile(root + "/old.imp", imp);
    writeFile(root + "/old.skin", skin);
    writeFile(root + "/new.imp", imp + "\r\nW1,300,150\r\nW0,280,350\r\n");
    writeFile(root + "/new.skin", skin + "new\r\n");
    QStringList skins;
    for (int i = 0; i < 48; ++i) {
        skins << root + "/skins/s" + QString::number(i);
        QDir().mkpath(root + "/skins");
        ASSERT_TRUE(linkFolder(bin + "/skins/Ironbark", skins.last()));
    }
    const auto convert = [&](const QString &version, const QString &dest) {
        QProcess p;
        startsWithoutConsole(p);
        p.start(TRELVANE_CLI, QStringList{"--import", root + "/" + version + ".imp", "--dest", dest} + skins);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const auto filesOf = [](const QString &folder) {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files[name] = readFile(folder + "/" + name);
        return files;
    };
    ASSERT_TRUE(convert("old", root + "/ref-old"));
    ASSERT_TRUE(convert("new", root + "/ref-new"));
    const auto oldFiles = filesOf(root + "/ref-old");
    const auto newFiles = filesOf(root + "/ref-new");
    ASSERT_EQ(oldFiles.size(), 3u * 48);

    const QString dest = root + "/dest";
    ASSERT_TRUE(convert("old", dest));
    int killed = 0;
    qint64 killedPid = 0;
    QRandomGenerator random(1812);
    for (int round = 0; round < 24; ++round) {
        QProcess p;
        startsWithoutConsole(p);
        p.start(TRELVANE_CLI, QStringList{"--import", root + (round % 2 ? "/old.imp" : "/new.imp"),
                                          "--dest", dest} + skins);
        ASSERT_TRUE(p.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(round * 4000 + random.bounded(4000)));
        if (p.state() == QProcess::Running)
            ++killed;
        killedPid = p.processId();
        p.kill();
        ASSERT_TRUE(p.waitForFinished(60000));
        for (const auto &[name, bytes] : filesOf(dest)) {
            if (converter::isTemporaryName(name))
                continue;
            ASSERT_TRUE(oldFiles.count(name)) << "round " << round << ": " << name.toStdString();
            EXPECT_TRUE(bytes == oldFiles.at(name) || bytes == newFiles.at(name))
                << "round " << round << ": " << name.toStdString() << " is neither whole file";
        }
        EXPECT_EQ(filesOf(dest).size() >= oldFiles.size(), true) << "round " << round;
    }
    EXPECT_GT(killed, 0) << "no run was killed before its end";
    // Whether or not a kill caught a file being written, the last killed run
    // leaves one, and so does this process, which is still running.
    const QString leftover = QString(".trelvane-%1-0123456789abcdef.tmp").arg(killedPid);
    const QString alive = QString(".trelvane-%1-fedcba9876543210.tmp").arg(platform::processId());
    writeFile(dest + "/" + leftover, "left by a killed run");
    writeFile(dest + "/" + alive, "still being written");
    ASSERT_TRUE(converter::isTemporaryName(leftover) && converter::isTemporaryName(alive));
    ASSERT_TRUE(convert("new", dest));
    EXPECT_FALSE(QFile::exists(dest + "/" + leftover));
    EXPECT_EQ(readFile(dest + "/" + alive), "still being written");
    ASSERT_TRUE(QFile::remove(dest + "/" + alive));
    EXPECT_TRUE(filesOf(dest) == newFiles);
}

// A stop request (Ctrl-C, or a polite kill where the system has one) stops a
// batch between skins: every skin reported saved is saved whole and has its line
// of the report, after its --explain lines on the same stream, the others leave
// nothing, and the program ends as the request ends a program. The request is
// sent once the first report line is read; the program cannot finish before, as
// it writes far more than the pipe holds.
TEST(CliStop, AStopRequestStopsBetweenSkinsLeavingWholeSkinsOnly)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString root = dir.path();
    constexpr int kSkins = 600;
    QStringList skins;
    QDir().mkpath(root + "/skins");
    for (int i = 0; i < kSkins; ++i) {
        skins << root + "/skins/s" + QString::number(i);
        ASSERT_TRUE(linkFolder(bin + "/skins/Ironbark", skins.last()));
    }
    // One warning a skin, so that each has a line of --explain.
    writeFile(root + "/stop.imp", readFile(bin + "/winamp.imp") + "\r\nR2,absent.bmp\r\n");
    writeFile(root + "/stop.skin", readFile(bin + "/winamp.skin"));
    const QStringList convert = {"--jobs", "2", "--import", root + "/stop.imp", "--dest"};
    QProcess alone;
    alone.start(TRELVANE_CLI, convert + QStringList{root + "/ref", skins.first()});
    ASSERT_TRUE(alone.waitForFinished(60000));
    ASSERT_EQ(alone.exitCode(), 0);
    const QByteArray a = readFile(root + "/ref/s0_a.bmp"), b = readFile(root + "/ref/s0_b.bmp");
    ASSERT_FALSE(a.isEmpty());

    for (const StopRequest &request : stopRequests()) {
        SCOPED_TRACE(request.name.toStdString());
        const QString dest = root + "/dest" + QString::number(request.number);
        OutputPipe out(root, "out" + QString::number(request.number));
        ASSERT_TRUE(out.isOpen());
        QProcess p;
        readyForStopRequests(p);
        p.setStandardOutputFile(out.path(), QIODevice::Append);
        p.start(TRELVANE_CLI, convert + QStringList{dest, "--explain", "--report", "-"} + skins);
        QList<QByteArray> lines;
        while (lines.isEmpty() || !lines.last().startsWith('{')) {
            const auto line = out.line();
            ASSERT_TRUE(line) << "the program ended before its first report line";
            lines << *line;
        }
        ASSERT_TRUE(sendStopRequest(p, request));
        while (const auto line = out.line())
            lines << *line;
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), request.exitCode);

        const QString err = printedText(p.readAllStandardError());
        const auto stopped = QRegularExpression(
            QStringLiteral(R"(trelvane-cli: stopped \(%1\): (\d+) of %2 skins not tried\n$)")
                .arg(request.name)
                .arg(kSkins)).match(err);
        ASSERT_TRUE(stopped.hasMatch()) << err.right(300).toStdString();
        const int told = kSkins - stopped.captured(1).toInt();
        EXPECT_LT(told, kSkins);
        EXPECT_EQ(err.count(": Skin saved!\n"), told);

        // Each skin told: its two lines of --explain, then its report line, in
        // the order of the skins; the rest are not on the stream.
        ASSERT_EQ(lines.size(), 3 * told);
        QStringList expected;
        for (int i = 0; i < told; ++i) {
            const QString skin = QDir::toNativeSeparators(skins[i]);
            EXPECT_EQ(lines[3 * i], ("In skin " + skin + ":").toLocal8Bit()) << i;
            EXPECT_TRUE(lines[3 * i + 1].endsWith("absent.bmp is not in the skin [file-missing]")) << i;
            const QJsonObject report = QJsonDocument::fromJson(lines[3 * i + 2]).object();
            EXPECT_EQ(report["skin"].toString(), skins[i]) << i;
            EXPECT_TRUE(report["saved"].toBool()) << i;
            EXPECT_TRUE(err.contains(skin + ": Skin saved!\n")) << i;
            const QString name = QFileInfo(skins[i]).fileName();
            expected << name + ".skin" << name + "_a.bmp" << name + "_b.bmp";
            EXPECT_EQ(readFile(dest + "/" + name + "_a.bmp"), a) << name.toStdString();
            EXPECT_EQ(readFile(dest + "/" + name + "_b.bmp"), b) << name.toStdString();
        }
        expected.sort();
        EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }
}

TEST(CliDemo, ConvertsTheDemoSkinWithTheSampleImportFile)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir out;
    QProcess process;
    process.setWorkingDirectory(out.path());
    process.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", bin + "/skins/Ironbark"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(printedText(process.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              QStringList({"Ironbark.skin", "Ironbark_a.bmp", "Ironbark_b.bmp"}));
    // The import file paints over both red and yellow starting bitmaps.
    const QImage a(out.path() + "/Ironbark_a.bmp");
    EXPECT_NE(a.pixel(a.width() / 2, 40), qRgb(255, 0, 0));
}

} // namespace
