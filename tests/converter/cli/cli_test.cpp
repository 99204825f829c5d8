#include "support/archives.h"
#include "common/platform/platform.h"
#include "converter/outputfiles.h"
#include "converter/session.h"
#include "converter/skinwriter.h"
#include "support/deadrun.h"
#include "support/fixtures.h"
#include "support/privileges.h"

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

#include <csignal>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QStringList outFiles(const QString &folder) const
    {
        return folderFiles(folder);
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
    const QStringList odd = {QString::fromUtf8("with space"), "it's \"quoted\"", "new\nline",
                             QString::fromUtf8("Ünïcødé €"), "-dash", "tab\there"};
    QByteArray nul, lines;
    for (const QString &name : odd) {
        writePatternBmp(root + "/odd/" + name + "/main.bmp", 20, 10, 4);
        nul += QFile::encodeName(root + "/odd/" + name) + '\0';
        if (!name.contains('\n'))
            lines += QFile::encodeName(root + "/odd/" + name) + "\r\n\n";
    }
    CliRun r = run({"--import", root + "/app/test.imp", "--dest", root + "/nul", "--skins-from", "-", "-0"},
                   root, nul);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("Skin saved!"), odd.size());
    for (const QString &name : odd)
        EXPECT_EQ(readFile(root + "/nul/" + name + "_a.bmp"), readFile(root + "/nul/with space_a.bmp"))
            << name.toStdString();
    EXPECT_EQ(outFiles(root + "/nul").size(), 3 * odd.size());

    writeFile(root + "/list.txt", lines);
    r = run({"--import", root + "/app/test.imp", "--dest", root + "/lines", "--skins-from",
             root + "/list.txt", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/lines").size(), 3 * (odd.size() - 1) + 3);

    r = run({"--import", root + "/app/test.imp", "--skins-from", root + "/nolist.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nolist.txt: No such file or directory")) << r.err.toStdString();
}

TEST_F(CliTest, ProblemsOfEverySkinAreToldOnceBeforeAny)
{
    struct Case
    {
        const char *name;
        QStringList options;
        const char *line;
    };
    const std::vector<Case> cases = {
        {"MissingImportFile", {"--import", root + "/app/none.imp"},
         "trelvane-cli: cannot read the import file %1/app/none.imp: No such file or directory\n"},
        {"ImportFileIsAFolder", {"--import", root + "/app"},
         "trelvane-cli: cannot read the import file %1/app: Is a directory\n"},
        {"DestinationIsAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin"},
         "trelvane-cli: the destination %1/app/test.skin is not a folder\n"},
        {"DestinationBelowAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin/x"},
         "trelvane-cli: cannot make the destination folder %1/app/test.skin/x: Not a directory\n"},
    };
    const QStringList skins = {root + "/skins/Chrome", root + "/skins/Blue Steel", root + "/skins/Chrome"};
    for (const Case &c : cases) {
        const CliRun r = run(c.options + skins);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err, QString(c.line).arg(root)) << c.name;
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
    REQUIRE_UNPRIVILEGED_USER();
    writeFile(root + "/app/unreadable.imp", "W1,5,5\r\n");
    QFile::setPermissions(root + "/app/unreadable.imp", QFileDevice::Permissions());
    const CliRun r = run({"--import", root + "/app/unreadable.imp", root + "/skins/Chrome",
                          root + "/skins/Blue Steel"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("trelvane-cli: cannot read the import file %1/app/unreadable.imp: "
                                    "Permission denied\n").arg(root));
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

// Two runs over the same skins, "old" and "new", each of whose three files
// differs between them, and the files each leaves in a folder of its own.
class CliRuns : public ::testing::Test
{
protected:
    // Several groups, each placed as a batch goes.
    static constexpr int kSkins = 200;

    void SetUp() override
    {
        const QByteArray imp = readFile(bin + "/winamp.imp");
        const QByteArray skin = readFile(bin + "/winamp.skin");
        writeFile(root + "/old.imp", imp);
        writeFile(root + "/old.skin", skin);
        writeFile(root + "/new.imp", imp + "\r\nW1,300,150\r\nW0,280,350\r\n");
        writeFile(root + "/new.skin", skin + "new\r\n");
        QDir().mkpath(root + "/skins");
        for (int i = 0; i < kSkins; ++i) {
            skins << root + "/skins/s" + QString::number(i);
            ASSERT_TRUE(QFile::link(bin + "/skins/Ironbark", skins.last()));
        }
        ASSERT_TRUE(convert("old", root + "/ref-old", skins).ended);
        ASSERT_TRUE(convert("new", root + "/ref-new", skins).ended);
        oldFiles = filesOf(root + "/ref-old");
        newFiles = filesOf(root + "/ref-new");
        ASSERT_EQ(oldFiles.size(), 3u * kSkins);
    }

    struct Run
    {
        bool ended = false; // by itself, with exit status 0
        QString err;
    };
    Run convert(const QString &version, const QString &dest, const QStringList &which)
    {
        QProcess p;
        start(p, version, dest, which);
        const bool ended = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
                           && p.exitCode() == 0;
        return Run{ended, QString::fromLocal8Bit(p.readAllStandardError())};
    }
    void start(QProcess &p, const QString &version, const QString &dest, const QStringList &which)
    {
        p.start(TRELVANE_CLI, QStringList{"--import", importFile(version), "--dest", dest} + which);
    }
    QString importFile(const QString &version) const { return root + "/" + version + ".imp"; }

    static std::map<QString, QByteArray> filesOf(const QString &folder)
    {
        std::map<QString, QByteArray> files;
        for (const QString &name : folderFiles(folder))
            files[name] = readFile(folder + "/" + name);
        return files;
    }

    // The skins whose three files are not all of one run, each with where its
    // files come from ("s3: onn"; '?' for neither).
    QStringList mixedSets(const std::map<QString, QByteArray> &files) const
    {
        QStringList mixed;
        for (int i = 0; i < kSkins; ++i) {
            QString from;
            for (const char *ending : {".skin", "_a.bmp", "_b.bmp"}) {
                const QString name = "s" + QString::number(i) + ending;
                const auto found = files.find(name);
                from += found == files.end()                 ? '-'
                        : found->second == oldFiles.at(name) ? 'o'
                        : found->second == newFiles.at(name) ? 'n'
                                                             : '?';
            }
            if (from != "ooo" && from != "nnn")
                mixed << "s" + QString::number(i) + ": " + from;
        }
        return mixed;
    }

    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString root = dir.path();
    QStringList skins;
    std::map<QString, QByteArray> oldFiles, newFiles;
};

using CliKill = CliRuns;
using CliConcurrent = CliRuns;

// Runs killed at seeded moments over the files of an earlier run (by kill -9, or
// by two SIGTERMs, the second of which ends the program at once) leave every
// skin whole once a run of another skin has been into the folder: its three
// files all from one run, the old or the new. That run completes or puts back
// what the killed one left and says so on a line of its own, and removes the
// temporary files that no live writer holds, whatever the process id in their
// names.
TEST_F(CliKill, KilledBatchesLeaveEverySkinWholeOnceTheNextRunHasBeenThere)
{
    const QString other = root + "/other/Other";
    QDir().mkpath(root + "/other");
    ASSERT_TRUE(QFile::link(bin + "/skins/Ironbark", other));
    ASSERT_TRUE(convert("old", root + "/ref-other", {other}).ended);
    const auto otherFiles = filesOf(root + "/ref-other");
    ASSERT_EQ(otherFiles.size(), 3u);

    const QString dest = root + "/dest";
    ASSERT_TRUE(convert("old", dest, skins).ended);
    const QRegularExpression toldByTheNext(QRegularExpression::anchoredPattern(
        QStringLiteral("((trelvane-cli: (completed|put back the previous files of) \\d+ skins? "
                       "left by an interrupted run in %1\n)*)Skin saved!\n")
            .arg(QRegularExpression::escape(dest))));
    constexpr int kRounds = 30;
    int killed = 0, mixed = 0, setRight = 0;
    qint64 killedPid = 0;
    QRandomGenerator random(1812);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        start(p, round % 2 ? "old" : "new", dest, skins);
        ASSERT_TRUE(p.waitForStarted());
        // Anywhere in the run, which takes some 0.3 s.
        QThread::usleep(static_cast<unsigned long>(random.bounded(400000)));
        if (p.state() == QProcess::Running)
            ++killed;
        killedPid = p.processId();
#ifndef Q_OS_WIN
        if (round % 3 == 2) {
            // The first stops the batch between skins, the second ends it at once.
            ::kill(pid_t(killedPid), SIGTERM);
            QThread::usleep(static_cast<unsigned long>(random.bounded(3000)));
            ::kill(pid_t(killedPid), SIGTERM);
        } else
#endif
            p.kill();
        ASSERT_TRUE(p.waitForFinished(60000));

        const Run next = convert("old", dest, {other});
        ASSERT_TRUE(next.ended) << next.err.toStdString();
        const auto told = toldByTheNext.match(next.err);
        EXPECT_TRUE(told.hasMatch()) << next.err.toStdString();
        if (!told.captured(1).isEmpty())
            ++setRight;
        EXPECT_FALSE(QFile::exists(dest + "/.trelvane.journal"));
        const auto files = filesOf(dest);
        for (const auto &[name, bytes] : files)
            EXPECT_FALSE(converter::isTemporaryName(name)) << name.toStdString();
        EXPECT_EQ(files.size(), 3u * kSkins + 3);
        const QStringList mixedNow = mixedSets(files);
        EXPECT_TRUE(mixedNow.isEmpty()) << "files of two runs: " << mixedNow.join(", ").toStdString();
        mixed += int(mixedNow.size());
    }
    EXPECT_GT(killed, 0) << "no run was killed before its end";
    RecordProperty("kills", killed);
    RecordProperty("setRightByTheNextRun", setRight);
    RecordProperty("mixedSets", mixed);
    std::printf("%d of %d runs killed before their end, %d set right by the next run, %d skins "
                "with files of two runs\n",
                killed, kRounds, setRight, mixed);

    // Left by a killed run, with its process id or with this process's own, no
    // writer holds these; a file this process holds, as a live writer does, stays.
    const QStringList leftovers = {QString(".trelvane-%1-0123456789abcdef.tmp").arg(killedPid),
                                   QString(".trelvane-%1-0123456789abcdef.tmp").arg(platform::processId())};
    for (const QString &leftover : leftovers) {
        ASSERT_TRUE(converter::isTemporaryName(leftover));
        writeFile(dest + "/" + leftover, "left by a killed run");
    }
    const QString alive = QString(".trelvane-%1-fedcba9876543210.tmp").arg(platform::processId());
    QFile writer(dest + "/" + alive);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QString reason;
    ASSERT_EQ(platform::lockNewFile(writer.handle(), reason), platform::NewFileLock::Locked);
    writer.write("still being written");
    writer.flush();
    ASSERT_TRUE(convert("new", dest, skins).ended);
    for (const QString &leftover : leftovers)
        EXPECT_FALSE(QFile::exists(dest + "/" + leftover)) << leftover.toStdString();
    EXPECT_EQ(readFile(dest + "/" + alive), "still being written");
    writer.close();
    ASSERT_TRUE(QFile::remove(dest + "/" + alive));
    auto expected = newFiles;
    expected.insert(otherFiles.begin(), otherFiles.end());
    EXPECT_TRUE(filesOf(dest) == expected);
}

// Two batches into one folder at once, over the files of an earlier run, and a
// batch beside a window's saves: both end well, and each skin's set comes whole
// from one of them.
TEST_F(CliConcurrent, RunsAtOnceLeaveEachSkinWholeFromOne)
{
    const QString dest = root + "/dest";
    ASSERT_TRUE(convert("old", dest, skins).ended);
    constexpr int kTries = 13;
    int mixed = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        QProcess one, two;
        start(one, attempt % 2 ? "old" : "new", dest, skins);
        start(two, attempt % 2 ? "new" : "old", dest, skins);
        for (QProcess *p : {&one, &two}) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        const QStringList mixedNow = mixedSets(filesOf(dest));
        EXPECT_TRUE(mixedNow.isEmpty()) << "files of two runs: " << mixedNow.join(", ").toStdString();
        mixed += int(mixedNow.size());
    }

    // The window saves one skin at a time, each on fresh bitmaps as a batch
    // converts it, through the same placing.
    constexpr int kWindowTries = 3;
    for (int attempt = 0; attempt < kWindowTries; ++attempt) {
        SCOPED_TRACE("beside a window's saves, " + std::to_string(attempt));
        QProcess batch;
        start(batch, "old", dest, skins);
        for (int i = 0; i < kSkins; i += 7) {
            converter::ConverterSession window;
            window.setImportFile(importFile("new"));
            ASSERT_TRUE(window.ImportSkin(skins[i]).ran());
            const converter::SaveResult saved = window.save(dest, "s" + QString::number(i));
            EXPECT_TRUE(saved.saved()) << converter::saveFailureText(saved).toStdString();
        }
        ASSERT_TRUE(batch.waitForFinished(60000));
        EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
        const QStringList mixedNow = mixedSets(filesOf(dest));
        EXPECT_TRUE(mixedNow.isEmpty()) << "files of two runs: " << mixedNow.join(", ").toStdString();
        mixed += int(mixedNow.size());
    }
    RecordProperty("tries", kTries + kWindowTries);
    RecordProperty("mixedSets", mixed);
    std::printf("%d tries of runs at once, %d skins with files of two runs\n", kTries + kWindowTries,
                mixed);
}

// A run in a process namespace of its own sees none of this one's processes,
// and this one's ids may be others' there: a temporary file whose writer lives is
// kept by the lock it holds, whatever the process id in its name, and one that
// no writer holds goes, even with the id of a process alive where the run is.
TEST(CliLeftovers, ARunInAnotherProcessNamespaceRemovesOnlyWhatNoWriterHolds)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "process namespaces are a Linux matter";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "a process namespace of its own (unshare --pid) needs root";
    QProcess probe;
    probe.start("unshare", {"--pid", "--fork", "true"});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        GTEST_SKIP() << "unshare --pid --fork does not run here: "
                     << (probe.error() == QProcess::FailedToStart
                             ? probe.errorString().toStdString()
                             : probe.readAllStandardError().trimmed().toStdString());
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    // The run is process 1 of its namespace, where this process has no id.
    const QString held = QString(".trelvane-%1-fedcba9876543210.tmp").arg(platform::processId());
    const QString unheld = ".trelvane-1-0123456789abcdef.tmp";
    QFile writer(dest + "/" + held);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QString reason;
    ASSERT_EQ(platform::lockNewFile(writer.handle(), reason), platform::NewFileLock::Locked);
    writer.write("being written");
    writer.flush();
    writeFile(dest + "/" + unheld, "left by a killed run");

    QProcess run;
    run.start("unshare", {"--pid", "--fork", TRELVANE_CLI, "--import", bin + "/winamp.imp", "--dest",
                          dest, bin + "/skins/Ironbark"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(readFile(dest + "/" + held), "being written");
    EXPECT_FALSE(QFile::exists(dest + "/" + unheld));
    EXPECT_EQ(folderFiles(dest),
              QStringList({held, "Ironbark.skin", "Ironbark_a.bmp", "Ironbark_b.bmp"}));
#endif
}

// What an interrupted run left in the destination is set right before the
// batch places anything, and told on a line of its own before the skins' lines,
// which stay as they were.
TEST(CliRecovery, WhatAnInterruptedRunLeftIsSetRightAndToldFirst)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    const QString ironbark = bin + "/skins/Ironbark";
    struct Case
    {
        const char *name;
        DeadPlacement dead;
        bool blocked; // a folder where a previous file is to go back
        int exitCode;
        QString err;
        QStringList chrome; // what is left of the dead run's skin
    };
    DeadPlacement placing;
    placing.steps = 3;
    DeadPlacement puttingBack;
    puttingBack.failedAt = 2;
    puttingBack.undone = 1;
    const std::vector<Case> cases = {
        {"Completed", placing, false, 0,
         "trelvane-cli: completed 1 skin left by an interrupted run in " + dest + "\nSkin saved!\n",
         {"new", "new", "new"}},
        {"PutBack", puttingBack, false, 0,
         "trelvane-cli: put back the previous files of 1 skin left by an interrupted run in " + dest
             + "\nSkin saved!\n",
         {"previous", "previous", "previous"}},
        {"Stuck", puttingBack, true, 1,
         "trelvane-cli: cannot set right what an interrupted run left in " + dest
             + ": Chrome.skin: Is a directory\ntrelvane-cli: " + ironbark
             + ": not saved: cannot place the files in " + dest
             + ": what an interrupted run left there cannot be set right: Chrome.skin: Is a "
               "directory\n",
         {"folder", "previous", "previous"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        leaveDeadPlacement(dest, c.dead);
        if (c.blocked) {
            ASSERT_TRUE(QFile::remove(dest + "/Chrome.skin"));
            ASSERT_TRUE(QDir(dest).mkdir("Chrome.skin"));
        }
        QProcess p;
        p.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", "--dest", dest, ironbark});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), c.err);
        const QStringList names = setNames("Chrome");
        for (int i = 0; i < 3; ++i) {
            const QString path = dest + "/" + names[i];
            const QByteArray bytes = readFile(path);
            const QString left = QFileInfo(path).isDir()          ? "folder"
                                 : bytes == newBytes(names[i])      ? "new"
                                 : bytes == previousBytes(names[i]) ? "previous"
                                                                    : "other";
            EXPECT_EQ(left, c.chrome[i]) << names[i].toStdString();
        }
        EXPECT_EQ(QFile::exists(dest + "/Ironbark.skin"), c.exitCode == 0);
        EXPECT_EQ(QFile::exists(dest + "/.trelvane.journal"), c.blocked);
    }
}

#ifndef Q_OS_WIN
// Standard output as a pipe this test reads at its own pace: the program cannot
// write more than the pipe holds ahead of the reader.
class OutputPipe
{
public:
    explicit OutputPipe(const QString &path)
        : mPath(path)
    {
        // Opened without waiting for a writer, then read waiting for data.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            mFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (mFd >= 0)
            ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
    }
    ~OutputPipe()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    bool isOpen() const { return mFd >= 0; }
    const QString &path() const { return mPath; }

    // The next line, without its end; nothing once every writer is gone.
    std::optional<QByteArray> line()
    {
        for (qsizetype end; (end = mBuffer.indexOf('\n')) < 0;) {
            pollfd ready = {mFd, POLLIN, 0};
            char bytes[4096];
            const ssize_t got = ::poll(&ready, 1, 60000) == 1 ? ::read(mFd, bytes, sizeof bytes) : 0;
            if (got <= 0)
                return std::nullopt;
            mBuffer.append(bytes, got);
        }
        const qsizetype end = mBuffer.indexOf('\n');
        const QByteArray text = mBuffer.left(end);
        mBuffer.remove(0, end + 1);
        return text;
    }

private:
    QString mPath;
    int mFd = -1;
    QByteArray mBuffer;
};

// Ctrl-C or a polite kill stops a batch between skins: every skin reported saved
// is saved whole and has its line of the report, after its --explain lines on the
// same stream, the others leave nothing, and the program ends by the signal. The
// signal is sent once the first report line is read; the program cannot finish
// before, as it writes far more than the pipe holds.
TEST(CliStop, ASignalStopsBetweenSkinsLeavingWholeSkinsOnly)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString root = dir.path();
    constexpr int kSkins = 600;
    QStringList skins;
    QDir().mkpath(root + "/skins");
    for (int i = 0; i < kSkins; ++i) {
        skins << root + "/skins/s" + QString::number(i);
        ASSERT_TRUE(QFile::link(bin + "/skins/Ironbark", skins.last()));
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

    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const QString dest = root + "/dest" + QString::number(signal);
        OutputPipe out(root + "/out" + QString::number(signal));
        ASSERT_TRUE(out.isOpen());
        QProcess p;
        p.setStandardOutputFile(out.path());
        p.start(TRELVANE_CLI, convert + QStringList{dest, "--explain", "--report", "-"} + skins);
        QList<QByteArray> lines;
        while (lines.isEmpty() || !lines.last().startsWith('{')) {
            const auto line = out.line();
            ASSERT_TRUE(line) << "the program ended before its first report line";
            lines << *line;
        }
        ::kill(pid_t(p.processId()), signal);
        while (const auto line = out.line())
            lines << *line;
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), signal);

        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const auto stopped = QRegularExpression(
            QStringLiteral(R"(trelvane-cli: stopped \(%1\): (\d+) of %2 skins not tried\n$)")
                .arg(QString::fromLocal8Bit(strsignal(signal)))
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
            const QString skin = skins[i];
            EXPECT_EQ(lines[3 * i], ("In skin " + skin + ":").toLocal8Bit()) << i;
            EXPECT_TRUE(lines[3 * i + 1].endsWith("absent.bmp is not in the skin [file-missing]")) << i;
            const QJsonObject report = QJsonDocument::fromJson(lines[3 * i + 2]).object();
            EXPECT_EQ(report["skin"].toString(), skin) << i;
            EXPECT_TRUE(report["saved"].toBool()) << i;
            EXPECT_TRUE(err.contains(skin + ": Skin saved!\n")) << i;
            const QString name = QFileInfo(skin).fileName();
            expected << name + ".skin" << name + "_a.bmp" << name + "_b.bmp";
            EXPECT_EQ(readFile(dest + "/" + name + "_a.bmp"), a) << name.toStdString();
            EXPECT_EQ(readFile(dest + "/" + name + "_b.bmp"), b) << name.toStdString();
        }
        expected.sort();
        EXPECT_EQ(folderFiles(dest), expected);
    }
}

#else
TEST(CliStop, ASignalStopsBetweenSkinsLeavingWholeSkinsOnly)
{
    GTEST_SKIP() << "POSIX signals sent with kill() to a program writing into a named pipe";
}
#endif

TEST(CliDemo, ConvertsTheDemoSkinWithTheSampleImportFile)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir out;
    QProcess process;
    process.setWorkingDirectory(out.path());
    process.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", bin + "/skins/Ironbark"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              QStringList({"Ironbark.skin", "Ironbark_a.bmp", "Ironbark_b.bmp"}));
    // The import file paints over both red and yellow starting bitmaps.
    const QImage a(out.path() + "/Ironbark_a.bmp");
    EXPECT_NE(a.pixel(a.width() / 2, 40), qRgb(255, 0, 0));
}

} // namespace
