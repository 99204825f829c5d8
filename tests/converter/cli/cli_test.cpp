#include "support/archives.h"
#include "common/platform/platform.h"
#include "converter/import/codepage.h"
#include "converter/save/outputfiles.h"
#include "converter/save/report.h"
#include "converter/session.h"
#include "converter/save/skinwriter.h"
#include "converter/text/wording.h"
#include "support/deadrun.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"
#include "support/notafile.h"
#include "support/privileges.h"
#include "support/systemreasons.h"
#include "support/stopping.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <csignal>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <fcntl.h>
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
        return runProgram(TRELVANE_CLI, arguments, workingFolder, input);
    }

#ifndef Q_OS_WIN
    // Runs the program with its arguments given byte for byte, which QProcess
    // cannot pass when they are no valid UTF-8: a shell makes each from its
    // octal escapes.
    CliRun runBytes(const QByteArrayList &arguments, const QByteArray &input = {})
    {
        QString script = "exec \"$0\"";
        for (const QByteArray &argument : arguments) {
            QString octal;
            for (const char c : argument)
                octal += QString("\\%1").arg(uchar(c), 3, 8, QLatin1Char('0'));
            script += QString(" \"$(printf '%1')\"").arg(octal);
        }
        return runProgram("sh", {"-c", script, TRELVANE_CLI}, {}, input);
    }
#endif

    CliRun runProgram(const QString &program, const QStringList &arguments,
                      const QString &workingFolder, const QByteArray &input)
    {
        QProcess process;
        process.setWorkingDirectory(workingFolder.isEmpty() ? root + "/out" : workingFolder);
        startsWithoutConsole(process);
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), printedText(process.readAllStandardOutput()),
                printedText(process.readAllStandardError())};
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
    // Every message box text, each time, exactly as it stands, then the count of
    // the run's problems.
    EXPECT_EQ(r.err, "Invalid bitmap number (Must be 0 to 2)!\nSkin saved!\ntrelvane-cli: "
                         + QDir::toNativeSeparators(root + "/skins/Chrome/")
                         + ": 1 warning (--explain lists them)\n");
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
    // file's folder and name, the skin folder and the destination. The skin
    // folder gives the skin its name, so it holds no double quote, which the
    // skin's files cannot hold; nor does anything on Windows.
#ifdef Q_OS_WIN
    const QString odd = QString::fromUtf8("-odd #1 'q`uote' Ünï");
#else
    const QString odd = QString::fromUtf8("-odd #1 'q\"uote' Ünï");
#endif
    const QString oddSkin = QString::fromUtf8("-odd #1 'quote' Ünï");
    const QString app = root + "/" + odd;
    writeFile(app + "/-my imp #2.imp", readFile(root + "/app/test.imp"));
    writeFile(app + "/-my imp #2.skin", readFile(root + "/app/test.skin"));
    writePatternBmp(root + "/skins/" + oddSkin + "/main.bmp", 20, 10, 3);
    const QString dest = root + "/out/" + odd;
    QDir().mkpath(dest);
    // A relative skin folder with a leading dash comes after "--".
    const CliRun r = run({"--import", app + "/-my imp #2.imp", "--dest", dest, "--", oddSkin},
                         root + "/skins");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(outFiles(dest), QStringList({oddSkin + ".skin", oddSkin + "_a.bmp", oddSkin + "_b.bmp"}));
    EXPECT_EQ(QImage(dest + "/" + oddSkin + "_a.bmp").pixel(2, 3), patternPixel(2, 3, 3));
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
    // The usage line names the program as started on POSIX systems, by its
    // name on Windows; a usage error shows the same.
#ifdef Q_OS_WIN
    const QString usage = "Usage: trelvane-cli [options] SKIN_FOLDER...\n";
#else
    const QString usage = "Usage: " TRELVANE_CLI " [options] SKIN_FOLDER...\n";
#endif
    EXPECT_TRUE(help.out.startsWith(usage)) << help.out.toStdString();
    const CliRun wrong = run({"--bogus"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith("trelvane-cli: Unknown option 'bogus'.\n\n" + usage))
        << wrong.err.toStdString();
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
        // Paths are named as the user types them on this system.
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(c.mentions)))
            << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Skin saved!")) << c.name;
    }
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());

    // One good skin among bad ones still gets saved; the status tells of the bad one.
    const CliRun mixed = run({"--import", root + "/app/test.imp", root + "/skins/Nope", chrome});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(outFiles(root + "/out").size(), 3);
}

// Each file the run reads is read only when it is a regular file. What stands
// in its place and is none is refused at once with the reason, in the line that
// reader's failures always have: a FIFO with no writer, which opened as a file
// would wait for one forever, a device, a folder.
TEST_F(CliTest, WhatIsNoRegularFileIsRefusedAtOnceWithTheReason)
{
    enum class Thing { Folder, Fifo, Device };
    const auto make = [](const QString &path, Thing thing) {
        if (thing == Thing::Folder)
            return QDir().mkpath(path);
#ifndef Q_OS_WIN
        return makeNotAFile(path, thing == Thing::Fifo ? NotAFile::Fifo : NotAFile::Device);
#else
        return false;
#endif
    };
    const std::vector<std::pair<const char *, Thing>> things = {
        {"folder", Thing::Folder},
#ifndef Q_OS_WIN
        {"FIFO", Thing::Fifo},
        {"device", Thing::Device},
#endif
    };
    const QString chrome = root + "/skins/Chrome";
    for (const auto &[thingName, thing] : things) {
        SCOPED_TRACE(thingName);
        const QString reason = thing == Thing::Folder ? platform::folderReadAsFileReason()
                                                      : platform::notRegularFileReason();
        const QString at = root + "/" + thingName;
        const QString importFile = at + "/import/x.imp";
        ASSERT_TRUE(QDir().mkpath(at + "/import") && make(importFile, thing));
        const QString templateFile = at + "/template/x.skin";
        ASSERT_TRUE(QDir().mkpath(at + "/template")
                    && QFile::copy(root + "/app/test.imp", at + "/template/x.imp")
                    && make(templateFile, thing));
        const QString skin = at + "/skin";
        ASSERT_TRUE(QDir().mkpath(skin) && make(skin + "/main.bmp", thing));
        writePatternBmp(skin + "/eqmain.bmp", 20, 10, 3);
        // A folder is no file of the skin: the name stands for none. A FIFO or a
        // device is there but cannot be read, which keeps the skin from being saved.
        const bool missing = thing == Thing::Folder;
        const QString bitmapLine = missing
                                       ? QString("main.bmp is not in the skin [file-missing]")
                                       : "main.bmp cannot be read: " + reason + " [file-unreadable]";
        struct Case
        {
            const char *reader;
            QStringList arguments;
            QString line;
            int exitCode;
        };
        const QString shownImport = QDir::toNativeSeparators(importFile);
        const Case cases[] = {
            {"the import file", {"--import", importFile, chrome},
             "trelvane-cli: cannot read the import file " + shownImport + ": " + reason + "\n", 1},
            {"the import file checked", {"--check", importFile},
             "trelvane-cli: cannot read the import file " + shownImport + ": " + reason + "\n", 1},
            {"the template",
             {"--import", at + "/template/x.imp", "--dest", at + "/out", chrome},
             "trelvane-cli: " + QDir::toNativeSeparators(chrome)
                 + ": not saved: template missing or unreadable: "
                 + QDir::toNativeSeparators(templateFile) + ": " + reason + "\n",
             1},
            {"the template checked", {"--check", at + "/template/x.imp"},
             "the template " + QDir::toNativeSeparators(templateFile) + " beside it cannot be read: "
                 + reason + " [template-missing]\n",
             1},
            {"a bitmap of the skin",
             {"--import", root + "/app/test.imp", "--dest", at + "/out", "--explain", skin},
             "R2,main.bmp: " + bitmapLine + "\n", missing ? 0 : 1},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.reader);
            const CliRun r = run(c.arguments);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.line) || r.out.contains(c.line))
                << r.out.toStdString() << r.err.toStdString();
        }
    }
#ifdef Q_OS_WIN
    // Windows' devices are named in every folder; the null device reads as empty.
    for (const QStringList &arguments :
         {QStringList{"--import", "NUL", chrome}, QStringList{"--check", "NUL"}}) {
        const CliRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.err, "trelvane-cli: cannot read the import file NUL: "
                             + platform::notRegularFileReason() + "\n");
    }
#endif
}

#ifndef Q_OS_WIN
// The skin list is read as it comes, from a FIFO too, as a shell's <(find ...)
// gives it.
TEST_F(CliTest, ASkinListFromAFifoIsReadAsItComes)
{
    const QString fifo = root + "/list";
    ASSERT_TRUE(makeNotAFile(fifo, NotAFile::Fifo));
    QProcess writer;
    writer.start("sh", {"-c", "printf '%s\\n' \"$1\" >\"$2\"", "sh", root + "/skins/Chrome", fifo});
    const CliRun r = run({"--import", root + "/app/test.imp", "--skins-from", fifo});
    EXPECT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Skin saved!\n")) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out").size(), 3);
}
#endif

TEST_F(CliTest, EverySkinOfABatchStartsOnFreshBitmaps)
{
    // Skin A paints bitmap 1; skin B has no readable main.bmp, so its bitmap 1 is
    // what a fresh converter gives, whatever A left and however many jobs run.
    writeFile(root + "/app/paint.imp", "R2,main.bmp\r\nZ1,0,0,10,10,2,3\r\nZ0,0,0,20,10,0,0\r\n");
    writeFile(root + "/app/paint.skin", "1\r\n2\r\n3\r\n4\r\n");
    writeFile(root + "/skins/Bare/main.bmp", "no bitmap here");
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
    // Sixteen skins of every kind: whole, holding none of the files the import
    // file names, packed, broken, not a skin at all, and two clashing names.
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
    EXPECT_EQ(withoutTime(many.err), withoutTime(one.err));
    const auto files = contents(root + "/j1");
    EXPECT_EQ(files.size(), 3u * 11);
    EXPECT_TRUE(contents(root + "/j16") == files);
    // Each skin's lines name it and come in the order the skins were given.
    const QStringList lines = one.err.split('\n', Qt::SkipEmptyParts);
    qsizetype at = 0;
    for (const QString &skin : skins) {
        const qsizetype next = lines.indexOf(
            QRegularExpression("^(trelvane-cli: )?"
                               + QRegularExpression::escape(QDir::toNativeSeparators(skin)) + ": .*"),
            at);
        EXPECT_GE(next, at) << skin.toStdString();
        at = std::max(at, next);
    }
    const QString chrome = QDir::toNativeSeparators(root + "/skins/Chrome");
    EXPECT_TRUE(lines.contains(chrome + ": Skin saved!"));
    EXPECT_TRUE(lines.contains(chrome + ": Invalid bitmap number (Must be 0 to 2)!"));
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
    // Paths are named as the user types them on this system.
    for (const QString &skin : later)
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(skin) + ": not saved: ")
                    && r.err.contains("taken by " + QDir::toNativeSeparators(root + "/skins/Chrome")))
            << r.err.toStdString();
}

TEST_F(CliTest, SkinListsTakeAnyName)
{
    // A list may name any folder. Those whose names a skin cannot be saved under
    // (a comma, a double quote, a line end, a tab) are read all the same, and
    // refused by name, their control characters escaped.
    const QStringList fine = {QString::fromUtf8("with space"), "it's 'quoted'",
                              QString::fromUtf8("Ünïcødé €"), "-dash"};
#ifdef Q_OS_WIN
    // Windows allows no double quote, line end or tab in a folder's name.
    const QStringList refused = {"semi;colon,comma"};
#else
    const QStringList refused = {"semi;colon,comma", "it's \"quoted\"", "new\nline", "tab\there"};
#endif
    QByteArray nul, lines;
    for (const QString &name : fine + refused) {
        writePatternBmp(root + "/odd/" + name + "/main.bmp", 20, 10, 4);
        nul += QFile::encodeName(root + "/odd/" + name) + '\0';
        if (!name.contains('\n')) {
            lines += QFile::encodeName(root + "/odd/" + name) + "\r\n\n";
        }
    }
    const auto toldRefused = [&](const CliRun &r, const QString &name) {
        const QString skin = converter::withControlsEscaped(QDir::toNativeSeparators(root + "/odd/" + name));
        return r.err.contains("trelvane-cli: " + skin + ": not saved: the skin name \""
                              + converter::withControlsEscaped(name) + "\" ");
    };
    // Not "nul": Windows takes that name for its device NUL.
    CliRun r = run({"--import", root + "/app/test.imp", "--dest", root + "/nuls", "--skins-from", "-", "-0"},
                   root, nul);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.err.count("Skin saved!"), fine.size());
    for (const QString &name : fine)
        EXPECT_EQ(readFile(root + "/nuls/" + name + "_a.bmp"), readFile(root + "/nuls/with space_a.bmp"))
            << name.toStdString();
    for (const QString &name : refused)
        EXPECT_TRUE(toldRefused(r, name)) << name.toStdString() << ": " << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/nuls").size(), 3 * fine.size());
    // Three lines a skin (the message box of R3, saved or why not, the count of
    // the run's warning) and the batch's last: the line end of a name stayed
    // escaped.
    EXPECT_EQ(r.err.count('\n'), 3 * (fine.size() + refused.size()) + 1) << r.err.toStdString();

    writeFile(root + "/list.txt", lines);
    r = run({"--import", root + "/app/test.imp", "--dest", root + "/lines", "--skins-from",
             root + "/list.txt", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/lines").size(), 3 * fine.size() + 3);
    EXPECT_TRUE(toldRefused(r, "semi;colon,comma")) << r.err.toStdString();

    r = run({"--import", root + "/app/test.imp", "--skins-from", root + "/nolist.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nolist.txt: no such file or folder\n")) << r.err.toStdString();
}

// A skin whose name's bytes are no valid UTF-8 (an old archive unpacked) cannot
// be named to the system through Qt: it is told by its bytes, escaped, and not
// tried, as a skin that names nothing; the others are converted. Where names
// come as bytes: the command line on POSIX systems, and a list everywhere.
TEST_F(CliTest, ASkinNameThatIsNoValidUtf8IsToldAndNotTried)
{
    const QString chrome = root + "/skins/Chrome";
    const QByteArray skins = QFile::encodeName(root + "/skins/");
    const QByteArrayList bad = {"Caf\xE9", "\xFF", "a\xC0\xAF"};
    const QStringList shown = {"Caf\\xE9", "\\xFF", "a\\xC0\\xAF"};
    const auto told = [&](const CliRun &r, const QString &name) {
        return r.err.contains("trelvane-cli: " + QDir::toNativeSeparators(root + "/skins/") + name
                              + ": its name is not valid UTF-8; rename it (for example with "
                                "convmv)\n");
    };
#ifndef Q_OS_WIN
    // Folders of those names, skins but for theirs: a run that found them would
    // convert them. Qt cannot name them, to make them or to remove them.
    // After "--" a name that starts with '-' is a skin too, here one named
    // relative to the working folder.
    const QByteArray dashed = QFile::encodeName(root + "/out/") + "-\xFF";
    const auto removeBad = qScopeGuard([&] {
        for (const QByteArray &name : bad) {
            ::unlink((skins + name + "/main.bmp").constData());
            ::rmdir((skins + name).constData());
        }
        ::unlink((dashed + "/main.bmp").constData());
        ::rmdir(dashed.constData());
    });
    const QByteArray bitmap = readFile(chrome + "/MAIN.BMP");
    for (const QByteArray &name : bad) {
        ASSERT_EQ(::mkdir((skins + name).constData(), 0700), 0);
        const int fd = ::open((skins + name + "/main.bmp").constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bitmap.constData(), size_t(bitmap.size())), bitmap.size());
        ::close(fd);
    }
    ASSERT_EQ(::mkdir(dashed.constData(), 0700), 0);
    const int fd = ::open((dashed + "/main.bmp").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bitmap.constData(), size_t(bitmap.size())), bitmap.size());
    ::close(fd);
    // On the command line, among options and valid names of any letters.
    writePatternBmp(root + QString::fromUtf8("/skins/Caf\u00e9/main.bmp"), 20, 10, 5);
    QByteArrayList arguments = {"--import", QFile::encodeName(root + "/app/test.imp"), "-j", "2",
                                "--dest", QFile::encodeName(root + "/argv")};
    for (const QByteArray &name : bad)
        arguments << skins + name;
    arguments << "--" << skins + "Caf\xC3\xA9" << "-\xFF" << QFile::encodeName(chrome);
    const CliRun r = runBytes(arguments);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    for (const QString &name : shown)
        EXPECT_TRUE(told(r, name)) << name.toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("trelvane-cli: -\\xFF: its name is not valid UTF-8;"))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count("Skin saved!"), 2) << r.err.toStdString();
    EXPECT_TRUE(withoutTime(r.err).endsWith("trelvane-cli: 6 skins: 0 saved, 2 saved with warnings, "
                                            "4 not saved, 0 not tried, T s\n"))
        << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/argv"),
              QStringList({"Café.skin", "Café_a.bmp", "Café_b.bmp", "Chrome.skin", "Chrome_a.bmp",
                           "Chrome_b.bmp"}));
#endif
    // In a list, one a line or ended by NUL bytes.
    QByteArray lines, nuls;
    for (const QByteArray &name : bad) {
        lines += skins + name + "\n";
        nuls += skins + name + '\0';
    }
    writeFile(root + "/list.txt", lines + QFile::encodeName(chrome) + "\n");
    const bool utf8 = platform::namesReadAsUtf8();
    const struct
    {
        const char *how;
        QStringList arguments;
        QByteArray input;
    } listed[] = {
        {"a list file", {"--skins-from", root + "/list.txt", "--report", root + "/report.jsonl"}, {}},
        {"NUL bytes from standard input", {"--skins-from", "-", "-0", chrome}, nuls},
    };
    for (const auto &l : listed) {
        SCOPED_TRACE(l.how);
        const CliRun r = run(QStringList{"--import", root + "/app/test.imp", "--dest", root + "/listed"}
                                 + l.arguments,
                             root, l.input);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.err.count("Skin saved!"), 1) << r.err.toStdString();
        for (qsizetype i = 0; i < bad.size(); ++i) {
            // Where the system reads names in another encoding, the list's
            // bytes are names of it.
            const QString decoded = QDir::toNativeSeparators(QFile::decodeName(skins + bad[i]));
            EXPECT_TRUE(utf8 ? told(r, shown[i])
                             : r.err.contains("trelvane-cli: " + decoded + ": "))
                << r.err.toStdString();
        }
    }
    EXPECT_EQ(outFiles(root + "/listed"), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
    // The report gives each its stable word.
    const QList<QByteArray> report = readFile(root + "/report.jsonl").split('\n');
    ASSERT_EQ(report.size(), bad.size() + 2);
    for (qsizetype i = 0; i < bad.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(report[i]).object();
        EXPECT_EQ(line["saved"], QJsonValue(false));
        if (!utf8)
            continue;
        EXPECT_EQ(line["skin"].toString(), root + "/skins/" + shown[i]);
        EXPECT_EQ(line["code"].toString(), "name-not-utf8");
        EXPECT_EQ(line["reason"].toString(),
                  "its name is not valid UTF-8; rename it (for example with convmv)");
    }
    EXPECT_FALSE(QJsonDocument::fromJson(report[bad.size()]).object().contains("code"));
}

// A list is read in the encoding its writer used, as a byte-order mark says
// (Notepad's UTF-8, PowerShell's UTF-16), else UTF-8 where its bytes are, else,
// where the system names files in UTF-16 (Windows), the ANSI code page (older
// editors). Elsewhere a list is the names' bytes, and only a UTF-8 mark is left
// out: UTF-16 is refused as ever, and bytes that are no UTF-8 name no skin.
TEST_F(CliTest, SkinListsAreReadInTheEncodingTheirWritersUse)
{
    const QString lettered = root + "/skins/" + QString::fromUtf8("Sk\u00efn F\u00f6lder \u00c6r\u00f8");
    writePatternBmp(lettered + "/main.bmp", 20, 10, 3);
    const QString chrome = root + "/skins/Chrome";
    const QString lines = QDir::toNativeSeparators(lettered) + "\r\n" + QDir::toNativeSeparators(chrome) + "\r\n";
    const QString ended = QDir::toNativeSeparators(lettered) + QChar(0) + QDir::toNativeSeparators(chrome) + QChar(0);
    const auto utf16 = [](const QString &text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                                  : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return bytes;
    };
    const QByteArray mark = "\xEF\xBB\xBF";
    const bool utf16Names = platform::namesAreUtf16();
    const bool ansi = utf16Names && !platform::namesReadAsUtf8();
    const QString notUtf8 = "trelvane-cli: " + QDir::toNativeSeparators(root + "/skins/")
                            + "Sk\\xEFn F\\xF6lder \\xC6r\\xF8: its name is not valid UTF-8";
    const struct
    {
        const char *name;
        bool nul;
        QByteArray list;
        bool read;    // both skins named as they are
        QString says; // else: on standard error
    } cases[] = {
        {"UTF-8", false, lines.toUtf8(), true, {}},
        {"UTF-8 with its mark", false, mark + lines.toUtf8(), true, {}},
        {"UTF-8 with its mark, ended by NUL bytes", true, mark + ended.toUtf8(), true, {}},
        {"UTF-16 little-endian", false, utf16(lines, true), utf16Names, "line 1 holds a NUL byte"},
        {"UTF-16 big-endian", false, utf16(lines, false), utf16Names, "line 1 holds a NUL byte"},
        {"UTF-16 little-endian, ended by NUL characters", true, utf16(ended, true), utf16Names,
         ": no such file or folder"},
        {"Windows-1252", false, *converter::toWindows1252(lines), ansi, notUtf8},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = root + "/listed" + QString::number(++run);
        writeFile(root + "/list.txt", c.list);
        QStringList arguments = {"--import", root + "/app/test.imp", "--dest", dest, "--skins-from",
                                 root + "/list.txt"};
        if (c.nul)
            arguments << "-0";
        const CliRun r = this->run(arguments);
        const bool lets = QFileInfo::exists(dest + QString::fromUtf8("/Sk\u00efn F\u00f6lder \u00c6r\u00f8.skin"));
        EXPECT_EQ(lets, c.read) << r.err.toStdString();
        if (c.read) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.err.count("Skin saved!"), 2) << r.err.toStdString();
            EXPECT_TRUE(r.err.startsWith(QDir::toNativeSeparators(lettered) + ": ")) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        }
    }
}

// Where programs expand wildcards themselves (Windows), a skin named with '*'
// or '?' that names nothing stands for the skins that match it, in the order
// of a folder's listing; one that matches nothing is told as a name of nothing
// is, and fails the run the same way. Elsewhere the shell expands them: an
// argument that holds them is a name like any other.
TEST_F(CliTest, WildcardsStandForTheSkinsTheyMatchWhereProgramsExpandThem)
{
    writePatternBmp(root + "/skins/amber/main.bmp", 20, 10, 3);
    const QString skins = QDir::toNativeSeparators(root + "/skins/");
    const QString imp = root + "/app/test.imp";
    const bool expands = platform::wildcardMatches(root + "/skins/*").has_value();

    CliRun r = run({"--import", imp, "--dest", root + "/all", skins + "*"});
    if (expands) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const qsizetype amber = r.err.indexOf(skins + "amber: Skin saved!");
        const qsizetype blue = r.err.indexOf(skins + "Blue Steel: Skin saved!");
        const qsizetype chrome = r.err.indexOf(skins + "Chrome: Skin saved!");
        EXPECT_TRUE(amber >= 0 && amber < blue && blue < chrome) << r.err.toStdString();
        EXPECT_EQ(outFiles(root + "/all").size(), 9);
    } else {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "trelvane-cli: " + skins + "*: no such file or folder\n");
    }

    r = run({"--import", imp, "--dest", root + "/one", "--report", root + "/report.jsonl",
             skins + "Z*", skins + "Chrom?"});
    EXPECT_EQ(r.exitCode, 1);
    const QString unmatched = "trelvane-cli: " + skins + "Z*: "
                              + (expands ? "no skin matches the pattern" : "no such file or folder") + "\n";
    EXPECT_TRUE(r.err.contains(unmatched)) << r.err.toStdString();
    EXPECT_TRUE(withoutTime(r.err).endsWith(
        QString("trelvane-cli: 2 skins: 0 saved, %1 saved with warnings, %2 not saved, 0 not tried, T s\n")
            .arg(expands ? 1 : 0)
            .arg(expands ? 1 : 2)))
        << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/one"),
              expands ? QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}) : QStringList());
    const QJsonObject first = QJsonDocument::fromJson(readFile(root + "/report.jsonl").split('\n')[0]).object();
    EXPECT_EQ(first["reason"].toString(), expands ? "no skin matches the pattern" : "no such file or folder");
    EXPECT_FALSE(first["saved"].toBool());

    // --name takes one skin, however it is named.
    r = run({"--import", imp, "--dest", root + "/named", "--name", "X", skins + "*"});
    EXPECT_EQ(r.exitCode, expands ? 2 : 1) << r.err.toStdString();
    EXPECT_EQ(r.err.contains("--name works with one skin folder only"), expands) << r.err.toStdString();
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
         "trelvane-cli: cannot read the import file %1/app/none.imp: no such file or folder\n"},
        {"ImportFileIsAFolder", {"--import", root + "/app"},
         "trelvane-cli: cannot read the import file %1/app: " + systemReason(SystemFailure::IsAFolder)
             + "\n"},
        {"DestinationIsAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin"},
         "trelvane-cli: the destination %1/app/test.skin is not a folder\n"},
        {"DestinationBelowAFile", {"--import", root + "/app/test.imp", "--dest", root + "/app/test.skin/x"},
         "trelvane-cli: cannot make the destination folder %1/app/test.skin/x: "
             + systemReason(SystemFailure::NotAFolder) + "\n"},
    };
    const QStringList skins = {root + "/skins/Chrome", root + "/skins/Blue Steel", root + "/skins/Chrome"};
    for (const Case &c : cases) {
        const CliRun r = run(c.options + skins);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        // Paths are named as the user types them on this system.
        EXPECT_EQ(r.err, QDir::toNativeSeparators(c.line.arg(root))) << c.name;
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
    EXPECT_EQ(r.err, QStringLiteral("trelvane-cli: cannot read the import file %1: ")
                         .arg(QDir::toNativeSeparators(root + "/app/unreadable.imp"))
                         + systemReason(SystemFailure::Denied) + "\n");
    EXPECT_TRUE(outFiles(root + "/out").isEmpty());
}

#ifndef Q_OS_WIN
// A skin or a destination the system cannot look at (a folder on the way the
// user may not search) is told with the system's reason, not taken for what it
// is not.
TEST_F(CliTest, APathTheSystemCannotLookAtIsToldWithItsReason)
{
    REQUIRE_UNPRIVILEGED_USER();
    const QString closed = root + "/closed";
    writePatternBmp(closed + "/Chrome/main.bmp", 20, 10, 1);
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const auto reopen = qScopeGuard([&] {
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const QString denied = systemReason(SystemFailure::Denied);

    CliRun r = run({"--import", root + "/app/test.imp", "--dest", root + "/out", closed + "/Chrome",
                    root + "/skins/Blue Steel"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("trelvane-cli: " + closed + "/Chrome: cannot be looked at: " + denied + "\n"))
        << r.err.toStdString();
    EXPECT_EQ(outFiles(root + "/out"), QStringList({"Blue Steel.skin", "Blue Steel_a.bmp", "Blue Steel_b.bmp"}));

    r = run({"--import", root + "/app/test.imp", "--dest", closed + "/out", root + "/skins/Chrome"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the destination " + closed + "/out cannot be looked at: " + denied))
        << r.err.toStdString();
}
#endif

// What is meant for standard output and cannot be written there (a full disk)
// is not lost without a word: the skins are still saved, one line on standard
// error says what was lost and why, and the exit status is 1. The same runs
// into a file show that each case writes something and passes.
TEST_F(CliTest, StandardOutputThatCannotBeWrittenIsToldAndFails)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full, where every write fails for want of room";
    // A byte-order mark is a note: a check that passes when it can print it.
    writeFile(root + "/app/bom.imp", "\xEF\xBB\xBFW1,5,5\r\n");
    writeFile(root + "/app/bom.skin", readFile(root + "/app/test.skin"));
    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *lost;
    };
    const QString chrome = root + "/skins/Chrome";
    const QString imp = root + "/app/test.imp";
    const std::vector<Case> cases = {
        {"Explain", {"--import", imp, "--explain", chrome}, "cannot write to standard output"},
        {"Trace", {"--import", imp, "--trace", chrome}, "cannot write to standard output"},
        {"ReportOnStandardOutput", {"--import", imp, "--report", "-", chrome},
         "cannot write the report -"},
        {"Check", {"--check", root + "/app/bom.imp"}, "cannot write to standard output"},
        {"Help", {"--help"}, "cannot write to standard output"},
        {"Version", {"--version"}, "cannot write to standard output"},
    };
    for (const Case &c : cases) {
        for (const QString &out : {root + "/stdout.txt", QStringLiteral("/dev/full")}) {
            SCOPED_TRACE(c.name + (" > " + out).toStdString());
            const bool full = out == "/dev/full";
            QDir(root + "/out").removeRecursively();
            QDir().mkpath(root + "/out");
            QProcess p;
            p.setWorkingDirectory(root + "/out");
            p.setStandardOutputFile(out);
            startsWithoutConsole(p);
            p.start(TRELVANE_CLI, c.arguments);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString err = printedText(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), full ? 1 : 0) << err.toStdString();
            const QString line = QStringLiteral("trelvane-cli: %1: No space left on device\n").arg(c.lost);
            EXPECT_EQ(err.endsWith(line), full) << err.toStdString();
            EXPECT_EQ(err.count(QStringLiteral("cannot write")), full ? 1 : 0) << err.toStdString();
            if (!full) {
                EXPECT_FALSE(readFile(out).isEmpty());
            }
            if (c.arguments.first() == "--import") {
                EXPECT_EQ(outFiles(root + "/out"), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
            }
        }
    }
}

// --report never empties an input of the run, by whatever path or link it is
// named: the command line is refused as a usage error before anything is
// opened for writing (not even the destination is made), and every input keeps
// its bytes.
TEST_F(CliTest, AReportNamingAnInputIsAUsageError)
{
    const QString imp = root + "/app/test.imp";
    const QString chrome = root + "/skins/Chrome";
    const QString steel = root + "/skins/Blue Steel";
    const QString packed = root + "/skins/packed.wsz";
    writeZip(packed, {{"main.bmp", readFile(chrome + "/MAIN.BMP")}});
    const QString list = root + "/list.txt";
    writeFile(list, QFile::encodeName(steel) + "\n");
#ifdef Q_OS_WIN
    // A link QFile makes on Windows is a shortcut file, which no program
    // follows: there the link is a hard one, in a folder of them.
    ASSERT_TRUE(linkFolder(root + "/app", root + "/linked"));
    const QString link = root + "/linked/test.imp";
#else
    const QString link = root + "/link.imp";
    ASSERT_TRUE(QFile::link(imp, link));
#endif
    const QStringList inputs = {imp, root + "/app/test.skin", list, packed, chrome + "/MAIN.BMP",
                                steel + "/main.bmp"};
    std::map<QString, QByteArray> bytes;
    for (const QString &input : inputs)
        bytes[input] = readFile(input);
    struct Case
    {
        const char *name;
        QString report;
        QStringList more; // options and skins beyond the import file and --dest
        QString is;       // what the message says the report is
    };
    const QStringList skins = {chrome, packed};
    std::vector<Case> cases = {
        {"ImportFile", imp, skins, "the import file"},
        {"ImportFileByAnotherPath", root + "/app/../app/./test.imp", skins, "the import file"},
        {"ImportFileThroughALink", link, skins, "the import file"},
        {"Template", root + "/app/test.skin", skins, "the import file's template"},
        {"SkinList", list, QStringList{"--skins-from", list}, "the skin list"},
        {"SkinArchive", packed, skins, "the skin " + packed},
        {"SkinFolder", chrome, skins, "the skin " + chrome},
        {"FileOfASkinFolder", root + "/skins/Chrome/../Chrome/MAIN.BMP", skins, "a file of the skin " + chrome},
        {"FileOfASkinListed", steel + "/main.bmp", QStringList{"--skins-from", list}, "a file of the skin " + steel},
        {"FileOfTheFallbackSkin", steel + "/main.bmp", QStringList{"--fallback", steel, chrome},
         "a file of the fallback skin"},
    };
#ifndef Q_OS_WIN
    ASSERT_EQ(::link(QFile::encodeName(imp).constData(), QFile::encodeName(root + "/hard.imp").constData()), 0);
    cases.push_back({"ImportFileThroughAHardLink", root + "/hard.imp", skins, "the import file"});
#endif
    const QString dest = root + "/dest";
    for (const Case &c : cases) {
        const CliRun r = run(QStringList{"--import", imp, "--dest", dest, "--report", c.report} + c.more);
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.err.toStdString();
        // Paths are named as the user types them on this system.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("trelvane-cli: --report %1 is %2, an input of the run\n\nUsage:")
                                         .arg(QDir::toNativeSeparators(c.report), QDir::toNativeSeparators(c.is))))
            << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dest)) << c.name;
        for (const QString &input : inputs)
            EXPECT_EQ(readFile(input), bytes[input]) << c.name << ": " << input.toStdString();
    }
    // A report of its own is written, beside the inputs as anywhere.
    const CliRun r = run({"--import", imp, "--dest", dest, "--report", root + "/app/report.jsonl", chrome});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readFile(root + "/app/report.jsonl").startsWith("{"));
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
    std::vector<Case> cases = {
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
        // Line 4 would read My,Skin_a.bmp,My,Skin_b.bmp.
        {"NameWithAComma", {"--import", imp, "--name", "My,Skin", root + "/skins/Chrome"}, {}, 1, {},
         "trelvane-cli: %1: not saved: the skin name \"My,Skin\" has a comma"},
        {"NameOfAWindowsDevice", {"--import", imp, "--name", "Com1.old", root + "/skins/Chrome"}, {}, 1, {},
         "the skin name \"Com1.old\" cannot be used: Windows takes \"Com1.old\" for the device COM1"},
        {"NameEndingInADot", {"--import", imp, "--dest", root + "/out", "Dotted."}, root + "/skins", 1, {},
         "trelvane-cli: Dotted.: not saved: the skin name \"Dotted.\" cannot be used: \"Dotted.\" ends with a dot"},
    };
#ifndef Q_OS_WIN
    // Windows allows no line end and no ':' in a name: no skin there has them.
    cases.insert(cases.end(), {
        {"FolderWithALineEnd", {"--import", imp, "--dest", root + "/out", "evil\nname"}, root + "/skins", 1, {},
         "trelvane-cli: evil\\nname: not saved: the skin name \"evil\\nname\" has a line end, which would "
         "break the skin file's lines\n"},
        {"ArchiveWithAColon", {"--import", imp, "--dest", root + "/out", "a:b.wsz"}, root + "/skins", 1, {},
         "trelvane-cli: a:b.wsz: not saved: the skin name \"a:b\" cannot be used: \"a:b\" holds ':', which Windows does not allow"},
    });
    writePatternBmp(root + "/skins/evil\nname/main.bmp", 20, 10, 6);
    writeZip(root + "/skins/a:b.wsz", {{"main.bmp", readFile(root + "/skins/Chrome/MAIN.BMP")}});
#endif
    QDir().mkpath(root + "/skins/Chrome/sub");
    writePatternBmp(root + "/skins/Dotted./main.bmp", 20, 10, 6);
    for (const Case &c : cases) {
        QDir(root + "/out").removeRecursively();
        QDir().mkpath(root + "/out");
        const CliRun r = run(c.arguments, c.workingFolder);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(outFiles(root + "/out"), c.files) << c.name;
        // Paths are named as the user types them on this system.
        EXPECT_TRUE(r.err.contains(QString(c.says).replace("%1", QDir::toNativeSeparators(root + "/skins/Chrome"))))
            << c.name << ": " << r.err.toStdString();
    }
}

// Skin folders and destinations named in any letters, and paths longer than
// Windows' old limit of 260 characters, convert to the same bytes as a plain
// short name does; the skin name's letters go into the skin file in
// Windows-1252.
TEST_F(CliTest, AnyLettersAndLongPathsConvertAsPlainNamesDo)
{
    const QString imp = root + "/app/test.imp";
    const auto reference = alone(imp, root + "/skins/Chrome");
    ASSERT_EQ(reference.size(), 3u);
    const QString deep = QStringList(24, QString::fromUtf8("Ünïcødé_9")).join('/');
    const struct
    {
        const char *name;
        QString skin;        // below root/skins
        QString destination; // below root
        QString skinName;    // --name; empty: the folder's
        QByteArray inFile;   // the skin name in the skin file
    } cases[] = {
        {"Windows-1252 letters", QString::fromUtf8("Café"), QString::fromUtf8("Ünïcødé/out"), {},
         "Caf\xe9"},
        {"Japanese folders", QString::fromUtf8("日本語のスキン"), QString::fromUtf8("出力/日本語"),
         QString::fromUtf8("Ünïcødé"), "\xdcn\xef" "c\xf8" "d\xe9"},
        {"long paths", deep + "/Chrome", deep + "/out", {}, "Chrome"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString skin = root + "/skins/" + c.skin;
        const QString destination = root + "/" + c.destination;
        if (QString(c.name) == "long paths") {
            ASSERT_GT(skin.size(), 260);
            ASSERT_GT((destination + "/Chrome_a.bmp").size(), 260);
        }
        writePatternBmp(skin + "/MAIN.BMP", 20, 10, 1);
        QStringList arguments{"--import", imp, "--dest", QDir::toNativeSeparators(destination)};
        if (!c.skinName.isEmpty())
            arguments << "--name" << c.skinName;
        const CliRun r = run(arguments << QDir::toNativeSeparators(skin));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString name = c.skinName.isEmpty() ? QFileInfo(skin).fileName() : c.skinName;
        EXPECT_EQ(outFiles(destination),
                  QStringList({name + ".skin", name + "_a.bmp", name + "_b.bmp"}));
        QByteArray skinFile = reference.at("Chrome.skin");
        skinFile.replace("Chrome_", c.inFile + "_");
        EXPECT_EQ(readFile(destination + "/" + name + ".skin"), skinFile);
        EXPECT_EQ(readFile(destination + "/" + name + "_a.bmp"), reference.at("Chrome_a.bmp"));
        EXPECT_EQ(readFile(destination + "/" + name + "_b.bmp"), reference.at("Chrome_b.bmp"));
    }
}

#ifdef Q_OS_WIN
// There a skin name or a destination that Windows forbids, or would change, is
// refused before anything is written, with what is wrong with it; a dry run
// says so too.
TEST_F(CliTest, NamesWindowsForbidsAreRefusedBeforeAnything)
{
    const QString imp = root + "/app/test.imp";
    const QString chrome = QDir::toNativeSeparators(root + "/skins/Chrome");
    const QString out = QDir::toNativeSeparators(root + "/out");
    const struct
    {
        const char *name;
        QStringList arguments;
        QString says; // the whole of standard error after the import file's message
    } cases[] = {
        {"a device as the destination", {"--dest", out + "\\CON"},
         "trelvane-cli: the destination " + out + "\\CON cannot be used: Windows takes \"CON\" "
         "for the device CON\n"},
        {"a folder with a trailing dot", {"--dest", out + "\\new.\\x"},
         "trelvane-cli: the destination " + out + "\\new.\\x cannot be used: \"new.\" ends with "
         "a dot, which Windows drops from a name\n"},
        {"a dry run", {"--dry-run", "--dest", out + "\\a<b"},
         "trelvane-cli: the destination " + out + "\\a<b cannot be used: \"a<b\" holds '<', "
         "which Windows does not allow in a name\n"},
        // The run is counted after the skin's own lines.
        {"a skin name with a colon", {"--dest", out, "--name", "a:b"},
         "Invalid bitmap number (Must be 0 to 2)!\ntrelvane-cli: " + chrome
             + ": not saved: the skin name \"a:b\" cannot be used: \"a:b\" holds ':', which "
               "Windows does not allow in a name\ntrelvane-cli: " + chrome
             + ": 1 warning (--explain lists them)\n"},
        {"a device as the skin name", {"--dest", out, "--name", "aux"},
         "Invalid bitmap number (Must be 0 to 2)!\ntrelvane-cli: " + chrome
             + ": not saved: the skin name \"aux\" cannot be used: Windows takes \"aux\" for "
               "the device AUX\ntrelvane-cli: " + chrome + ": 1 warning (--explain lists them)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(QStringList{"--import", imp} + c.arguments + QStringList{chrome});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString(r.err).replace("\r\n", "\n"), c.says);
        EXPECT_EQ(QDir(root + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
#endif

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
        // Links to the test's own copy of the skin (support/fixtures.h).
        ASSERT_TRUE(copyFolder(bin + "/skins/Ironbark", ironbark));
        for (int i = 0; i < kSkins; ++i) {
            skins << root + "/skins/s" + QString::number(i);
            ASSERT_TRUE(linkFolder(ironbark, skins.last()));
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
        return Run{ended, printedText(p.readAllStandardError())};
    }
    void start(QProcess &p, const QString &version, const QString &dest, const QStringList &which)
    {
        startsWithoutConsole(p);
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
    const QString ironbark = root + "/Ironbark";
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
    ASSERT_TRUE(linkFolder(ironbark, other));
    ASSERT_TRUE(convert("old", root + "/ref-other", {other}).ended);
    const auto otherFiles = filesOf(root + "/ref-other");
    ASSERT_EQ(otherFiles.size(), 3u);

    const QString dest = root + "/dest";
    ASSERT_TRUE(convert("old", dest, skins).ended);
    const QRegularExpression toldByTheNext(QRegularExpression::anchoredPattern(
        QStringLiteral("((trelvane-cli: (completed|put back the previous files of) \\d+ skins? "
                       "left by an interrupted run in %1\n)*)Skin saved!\n")
            .arg(QRegularExpression::escape(QDir::toNativeSeparators(dest)))));
    constexpr int kRounds = 30;
    int killed = 0, mixed = 0, setRight = 0;
    qint64 killedPid = 0;
    QRandomGenerator random(1812);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        startsWithoutConsole(p);
        start(p, round % 2 ? "old" : "new", dest, skins);
        ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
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
    const auto files = filesOf(dest);
    QStringList names, expectedNames;
    for (const auto &[name, bytes] : files)
        names << name;
    for (const auto &[name, bytes] : expected)
        expectedNames << name;
    EXPECT_EQ(names, expectedNames);
    EXPECT_TRUE(files == expected);
}

// Two batches into one folder at once, over the files of an earlier run, and a
// batch beside a window's saves: both end well, each skin's set comes whole
// from one of them, and the folder holds the skins' files alone (the lock file
// that one waited on while the other placed its files is gone too).
TEST_F(CliConcurrent, RunsAtOnceLeaveEachSkinWholeFromOne)
{
    const QString dest = root + "/dest";
    ASSERT_TRUE(convert("old", dest, skins).ended);
    const QStringList skinFiles = folderFiles(root + "/ref-old");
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
        EXPECT_EQ(folderFiles(dest), skinFiles);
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
            EXPECT_TRUE(saved.saved()) << english(converter::saveFailureMessage(saved)).toStdString();
        }
        ASSERT_TRUE(batch.waitForFinished(60000));
        EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
        const QStringList mixedNow = mixedSets(filesOf(dest));
        EXPECT_TRUE(mixedNow.isEmpty()) << "files of two runs: " << mixedNow.join(", ").toStdString();
        mixed += int(mixedNow.size());
        EXPECT_EQ(folderFiles(dest), skinFiles);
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
    EXPECT_EQ(printedText(run.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(readFile(dest + "/" + held), "being written");
    EXPECT_FALSE(QFile::exists(dest + "/" + unheld));
    EXPECT_EQ(folderFiles(dest),
              QStringList({held, "Ironbark.skin", "Ironbark_a.bmp", "Ironbark_b.bmp"}));
#endif
}

// Every writer of the project names its temporary files alike: what a viewer's
// write-back that died before its rename left beside a packed skin goes with a
// batch into that folder, one still being written stays, and so do the
// archive and a file an earlier write-back named its own way, which no lock
// tells the liveness of.
TEST(CliLeftovers, AWriteBackThatDiedLeavesNothingForTheNextRun)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    const QString archive = dest + "/Chrome.wsz";
    writeFile(archive, "the archive");
    const WritersBeside writers(archive);
    ASSERT_FALSE(HasFailure());

    QProcess run;
    run.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", "--dest", dest, bin + "/skins/Ironbark"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(printedText(run.readAllStandardError()), "Skin saved!\n");
    EXPECT_EQ(readFile(writers.live()), WritersBeside::beingWritten());
    QStringList expected = writers.kept() + QStringList{"Chrome.wsz", "Ironbark.skin", "Ironbark_a.bmp",
                                                        "Ironbark_b.bmp"};
    expected.sort();
    EXPECT_EQ(folderFiles(dest), expected);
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
    // Paths are named as the user types them on this system.
    const QString shownDest = QDir::toNativeSeparators(dest);
    const QString isAFolder = systemReason(SystemFailure::IsAFolder);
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
         "trelvane-cli: completed 1 skin left by an interrupted run in " + shownDest + "\nSkin saved!\n",
         {"new", "new", "new"}},
        {"PutBack", puttingBack, false, 0,
         "trelvane-cli: put back the previous files of 1 skin left by an interrupted run in " + shownDest
             + "\nSkin saved!\n",
         {"previous", "previous", "previous"}},
        {"Stuck", puttingBack, true, 1,
         "trelvane-cli: cannot set right what an interrupted run left in " + shownDest
             + ": Chrome.skin: " + isAFolder + "\ntrelvane-cli: " + QDir::toNativeSeparators(ironbark)
             + ": not saved: cannot place the files in " + shownDest
             + ": what an interrupted run left there cannot be set right: Chrome.skin: " + isAFolder
             + "\n",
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
        startsWithoutConsole(p);
        p.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", "--dest", dest, ironbark});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        EXPECT_EQ(printedText(p.readAllStandardError()), c.err);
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

// A run whose destination's lock another run holds says what it waits for once
// it has waited a while, and a stop request ends the wait as it ends a batch: no
// skin is tried, nothing is placed, and the program ends as the request ends a
// program. A SIGINT the parent ignored stays ignored; a polite kill stops the
// run still. The lock is held by the test itself, through the lock's own call.
TEST(CliLockWait, AWaitForTheLockIsToldAndAStopRequestEndsIt)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    platform::LockFile holder;
    QString reason;
    ASSERT_TRUE(holder.lock(dest + "/.trelvane.lock", reason)) << reason.toStdString();
    const QString waiting =
        "trelvane-cli: waiting for the lock of " + QDir::toNativeSeparators(dest) + ", held by another run\n";
    struct Case
    {
        QString name;
        QStringList startedBy; // a program that starts the run, with its arguments
        std::vector<StopRequest> sent;
        StopRequest ends;
    };
    std::vector<Case> cases;
    for (const StopRequest &request : stopRequests())
        cases.push_back({request.name, {}, {request}, request});
#ifndef Q_OS_WIN
    // As a shell starts a job in the background. SIGINT comes first, and would
    // name the stop if it were not ignored.
    const std::vector<StopRequest> requests = stopRequests();
    cases.push_back({"SIGINT ignored", {"sh", "-c", "trap '' INT; exec \"$0\" \"$@\""}, requests,
                     requests.back()});
#endif
    const QStringList arguments = {"--import", bin + "/winamp.imp", "--dest", dest, bin + "/skins/Ironbark"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QProcess p;
        readyForStopRequests(p);
        p.setReadChannel(QProcess::StandardError);
        if (c.startedBy.isEmpty())
            p.start(TRELVANE_CLI, arguments);
        else
            p.start(c.startedBy.front(), c.startedBy.mid(1) + QStringList{TRELVANE_CLI} + arguments);
        QByteArray err;
        while (!err.contains("held by another run") && p.waitForReadyRead(60000))
            err += p.readAllStandardError();
        ASSERT_TRUE(err.contains("held by another run")) << err.toStdString();
        for (const StopRequest &request : c.sent)
            ASSERT_TRUE(sendStopRequest(p, request));
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), c.ends.exitCode);
        EXPECT_EQ(printedText(err),
                  waiting + "trelvane-cli: stopped (" + c.ends.name + "): 1 of 1 skins not tried\n");
        EXPECT_EQ(folderFiles(dest), QStringList({".trelvane.lock"}));
    }
    holder.removeAndUnlock();
}

// A lock file that is a symbolic link is not followed: no file is made where it
// points, and the skin is not saved, saying why.
TEST(CliLockWait, ALockFileThatIsALinkIsNotFollowed)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    const QString target = dir.path() + "/made-through-the-link";
    if (!linkFile(target, dest + "/.trelvane.lock"))
        GTEST_SKIP() << "the system makes no symbolic link here";
    const QString ironbark = bin + "/skins/Ironbark";
    QProcess p;
    startsWithoutConsole(p);
    p.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", "--dest", dest, ironbark});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(printedText(p.readAllStandardError()),
              "trelvane-cli: " + QDir::toNativeSeparators(ironbark) + ": not saved: cannot place the files in "
                  + QDir::toNativeSeparators(dest)
                  + ": its lock file .trelvane.lock cannot be taken: a symbolic link, which is not "
                    "followed\n");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({".trelvane.lock"}));
}

// A journal written by hand to name a file outside the destination is not used:
// the file outside is kept byte for byte, nothing is placed, and the run says
// why, naming the journal, before each skin says it was not saved.
TEST(CliRecovery, AJournalNamingAFileOutsideItsFolderIsNotUsed)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    const QString ironbark = bin + "/skins/Ironbark";
    writeFile(dir.path() + "/outside/victim.txt", "the victim's bytes");
    const QByteArray journal = withChecksum(journalStart()
                                            + "set\nnothere\tx.skin\t../outside/victim.txt\n"
                                              "nothere\tx_a.bmp\t\nnothere\tx_b.bmp\t\n");
    writeFile(dest + "/.trelvane.journal", journal);
    QProcess p;
    startsWithoutConsole(p);
    p.start(TRELVANE_CLI, {"--import", bin + "/winamp.imp", "--dest", dest, ironbark});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString shownDest = QDir::toNativeSeparators(dest);
    const QString why = "the journal " + QDir::toNativeSeparators(dest + "/.trelvane.journal")
                        + " names \"../outside/victim.txt\", which is no file of its own folder: "
                          "nothing was renamed or removed; check the files it names, then remove it";
    EXPECT_EQ(printedText(p.readAllStandardError()),
              "trelvane-cli: cannot set right what an interrupted run left in " + shownDest + ": " + why
                  + "\ntrelvane-cli: " + QDir::toNativeSeparators(ironbark)
                  + ": not saved: cannot place the files in " + shownDest
                  + ": what an interrupted run left there cannot be set right: " + why + "\n");
    EXPECT_EQ(readFile(dir.path() + "/outside/victim.txt"), QByteArray("the victim's bytes"));
    EXPECT_EQ(folderFiles(dest), QStringList({".trelvane.journal"}));
    EXPECT_EQ(readFile(dest + "/.trelvane.journal"), journal);
}

// A batch of 600 skins for the stop tests: far more than a run can finish
// before the test stops it, each a link to the test's own copy of a skin
// (support/fixtures.h), listed in a file since their paths are more than a
// Windows command line holds (32767 characters). The import file warns once a
// skin, and adds what else the test asks for.
class CliStop : public ::testing::Test
{
protected:
    static constexpr int kSkins = 600;

    void makeBatch(const QByteArray &moreLines)
    {
        const QString bin = TRELVANE_BIN_DIR;
        root = dir.path();
        QDir().mkpath(root + "/skins");
        ASSERT_TRUE(copyFolder(bin + "/skins/Ironbark", root + "/Ironbark"));
        QByteArray list;
        for (int i = 0; i < kSkins; ++i) {
            skins << root + "/skins/s" + QString::number(i);
            ASSERT_TRUE(linkFolder(root + "/Ironbark", skins.last()));
            list += QFile::encodeName(skins.last()) + "\n";
        }
        writeFile(root + "/skins.txt", list);
        writeFile(root + "/stop.imp", readFile(bin + "/winamp.imp") + "\r\nR2,absent.bmp\r\n" + moreLines);
        writeFile(root + "/stop.skin", readFile(bin + "/winamp.skin"));
        // What one skin gives alone.
        QProcess alone;
        startsWithoutConsole(alone);
        alone.start(TRELVANE_CLI, convert(root + "/ref") + QStringList{skins.first()});
        ASSERT_TRUE(alone.waitForFinished(60000));
        ASSERT_EQ(alone.exitCode(), 0);
        a = readFile(root + "/ref/s0_a.bmp");
        b = readFile(root + "/ref/s0_b.bmp");
        s = readFile(root + "/ref/s0.skin");
        ASSERT_FALSE(a.isEmpty());
    }

    QStringList convert(const QString &dest) const
    {
        return {"--jobs", "2", "--import", root + "/stop.imp", "--dest", dest};
    }

    QStringList wholeBatch() const
    {
        return {"--skins-from", root + "/skins.txt"};
    }

    // Skin I's three files in the folder are those the skin gives alone.
    void expectWhole(const QString &dest, int i) const
    {
        const QString name = dest + "/s" + QString::number(i);
        EXPECT_EQ(readFile(name + "_a.bmp"), a) << i;
        EXPECT_EQ(readFile(name + "_b.bmp"), b) << i;
        EXPECT_EQ(readFile(name + ".skin"), QByteArray(s).replace("s0_", "s" + QByteArray::number(i) + "_"))
            << i;
    }

    QTemporaryDir dir;
    QString root;
    QStringList skins;
    QByteArray a, b, s;
};

// A stop request stops a batch between skins: Ctrl-C or a polite kill on POSIX
// systems, Ctrl-C on Windows. Every skin reported saved is saved whole and has
// its --explain lines and its line of the report, the others leave nothing, and
// the program ends as the request ends a program. The request is sent once the
// first skin's --explain lines are read; the program cannot finish
// before, as it writes far more than the pipe holds.
TEST_F(CliStop, AStopRequestStopsBetweenSkinsLeavingWholeSkinsOnly)
{
    ASSERT_NO_FATAL_FAILURE(makeBatch({}));
    for (const StopRequest &request : stopRequests()) {
        SCOPED_TRACE(request.name.toStdString());
        const QString dest = root + "/dest" + QString::number(request.number);
        OutputPipe out(root, "out" + QString::number(request.number));
        ASSERT_TRUE(out.isOpen());
        QProcess p;
        readyForStopRequests(p);
        p.setStandardOutputFile(out.path(), QIODevice::Append);
        // Into a file: a pipe that no one reads while the lines are read would
        // hold the program up once full.
        const QString errFile = root + "/err" + QString::number(request.number);
        p.setStandardErrorFile(errFile);
        const QString reportFile = root + "/report" + QString::number(request.number) + ".jsonl";
        p.start(TRELVANE_CLI, convert(dest) + QStringList{"--explain", "--report", reportFile} + wholeBatch());
        QList<QByteArray> lines;
        while (lines.size() < 2) {
            const auto line = out.line();
            ASSERT_TRUE(line) << "the program ended before its first skin's lines";
            lines << *line;
        }
        ASSERT_TRUE(sendStopRequest(p, request));
        while (const auto line = out.line())
            lines << *line;
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), request.exitCode);

        const QString err = printedText(readFile(errFile));
        // The batch's last line counts the skins saved (each with its warning)
        // and those not tried.
        const auto stopped = QRegularExpression(
            QStringLiteral(R"(trelvane-cli: stopped \(%1\): (\d+) of %2 skins not tried\n)"
                           R"(trelvane-cli: %2 skins: 0 saved, (\d+) saved with warnings, 0 not saved, )"
                           R"(\1 not tried, [0-9.]+ s\n$)")
                .arg(request.name)
                .arg(kSkins)).match(err);
        ASSERT_TRUE(stopped.hasMatch()) << err.right(300).toStdString();
        const int told = kSkins - stopped.captured(1).toInt();
        EXPECT_EQ(stopped.captured(2).toInt(), told);
        EXPECT_LT(told, kSkins);
        EXPECT_EQ(err.count(": Skin saved!\n"), told);

        // Each skin told: its two lines of --explain and its report line, in the
        // order of the skins; the rest are on neither.
        ASSERT_EQ(lines.size(), 2 * told);
        const QList<QByteArray> reported = readFile(reportFile).split('\n');
        ASSERT_EQ(reported.size(), told + 1);
        EXPECT_TRUE(reported.last().isEmpty());
        QStringList expected;
        for (int i = 0; i < told; ++i) {
            // Paths are named as the user types them on this system.
            const QString skin = QDir::toNativeSeparators(skins[i]);
            EXPECT_EQ(lines[2 * i], ("In skin " + skin + ":").toUtf8()) << i;
            EXPECT_TRUE(lines[2 * i + 1].endsWith("absent.bmp is not in the skin [file-missing]")) << i;
            const QJsonObject report = QJsonDocument::fromJson(reported[i]).object();
            EXPECT_EQ(report["skin"].toString(), skins[i]) << i;
            EXPECT_TRUE(report["saved"].toBool()) << i;
            EXPECT_TRUE(err.contains(skin + ": Skin saved!\n")) << i;
            const QString name = QFileInfo(skins[i]).fileName();
            expected << name + ".skin" << name + "_a.bmp" << name + "_b.bmp";
            expectWhole(dest, i);
        }
        expected.sort();
        EXPECT_EQ(folderFiles(dest), expected);
    }
}

// An output whose reader goes away (`| head -1`) stops a batch as a stop
// request does: the skins already started are finished and placed whole, what
// can still be told is told on the other streams, no temporary file stays
// behind, and the program ends as a closed output ends filters (by SIGPIPE on
// POSIX systems; on Windows with 141, the status POSIX shells show for it). The
// pipe is closed once its first line is read; the program cannot finish before,
// as it writes far more than the pipe holds.
TEST_F(CliStop, AClosedOutputStopsLikeASignalAndEndsBySigpipe)
{
    // Three message boxes a skin beside its warning: lines for every stream.
    ASSERT_NO_FATAL_FAILURE(makeBatch("R3,a\r\nR3,b\r\nR3,c\r\n"));
    const ClosedOutputEnd end = closedOutputEnd();

    struct Case
    {
        const char *name;
        QStringList options;
        bool errorIsThePipe; // else standard output is
    };
    const QString reportFile = root + "/report.jsonl";
    const std::vector<Case> cases = {
        {"ReportOnStandardOutput", {"--report", "-"}, false},
        {"ExplainOnStandardOutput", {"--explain"}, false},
        {"StandardError", {"--explain", "--report", reportFile}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = root + "/dest" + QString::number(++n);
        OutputPipe pipe(root, "pipe" + QString::number(n));
        ASSERT_TRUE(pipe.isOpen());
        QProcess p;
        if (c.errorIsThePipe)
            p.setStandardErrorFile(pipe.path());
        else
            p.setStandardOutputFile(pipe.path());
        startsWithoutConsole(p);
        p.start(TRELVANE_CLI, convert(dest) + c.options + wholeBatch());
        ASSERT_TRUE(pipe.line()) << "the program ended before its first line";
        pipe.close();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), end.crash ? QProcess::CrashExit : QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), end.exitCode);

        // The skins placed are the first ones, each whole; nothing else is there.
        const QStringList files = folderFiles(dest);
        int placed = 0;
        while (placed < kSkins && QFile::exists(dest + "/s" + QString::number(placed) + ".skin"))
            ++placed;
        EXPECT_GT(placed, 0);
        EXPECT_LT(placed, kSkins);
        EXPECT_EQ(files.size(), 3 * placed) << files.filter(".tmp").join(' ').toStdString();
        for (int i = 0; i < placed; ++i)
            expectWhole(dest, i);

        // Each skin placed is told where it can still be: on standard error, or
        // in the report's file when standard error was the pipe.
        if (c.errorIsThePipe) {
            const QList<QByteArray> lines = readFile(reportFile).split('\n');
            ASSERT_EQ(lines.size(), placed + 1);
            for (int i = 0; i < placed; ++i) {
                const QJsonObject report = QJsonDocument::fromJson(lines[i]).object();
                EXPECT_EQ(report["skin"].toString(), skins[i]) << i;
                EXPECT_TRUE(report["saved"].toBool()) << i;
            }
        } else {
            const QString err = printedText(p.readAllStandardError());
            EXPECT_EQ(err.count(": Skin saved!\n"), placed);
            EXPECT_TRUE(withoutTime(err).endsWith(
                QStringLiteral("trelvane-cli: stopped (%1): %2 of %3 skins not tried\n"
                               "trelvane-cli: %3 skins: 0 saved, %4 saved with warnings, 0 not saved, "
                               "%2 not tried, T s\n")
                    .arg(end.name)
                    .arg(kSkins - placed)
                    .arg(kSkins)
                    .arg(placed)))
                << err.right(300).toStdString();
        }
    }
}

#ifndef Q_OS_WIN
// A system that gives the program no thread beyond its first (a limit on the
// user's processes, as `ulimit -u` sets) does not end the batch: the program's
// own thread converts the skins, into the same files and with the same
// messages, and a note says once why it went slower. Root is not held to that
// limit.
TEST_F(CliTest, ABatchGoesOnWithTheThreadsTheSystemGives)
{
    REQUIRE_UNPRIVILEGED_USER();
    QStringList skins;
    for (int i = 0; i < 12; ++i) {
        skins << root + "/many/s" + QString::number(i);
        writePatternBmp(skins.last() + "/main.bmp", 20, 10, i);
    }
    const QStringList arguments = QStringList{"--import", root + "/app/test.imp", "-j", "4", "--dest"};
    const CliRun free = run(arguments + QStringList{root + "/free"} + skins);
    ASSERT_EQ(free.exitCode, 0) << free.err.toStdString();

    QProcess p;
    // LeakSanitizer, in a sanitized build, needs a thread of its own at the end,
    // which the limit does not give: it checks every other run instead.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    p.setProcessEnvironment(environment);
    p.setChildProcessModifier([] {
        // The user runs this test already: not one more process or thread.
        const rlimit none = {1, 1};
        ::setrlimit(RLIMIT_NPROC, &none);
    });
    startsWithoutConsole(p);
    p.start(TRELVANE_CLI, arguments + QStringList{root + "/held"} + skins);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    const QString note = "trelvane-cli: no thread could be started (Resource temporarily unavailable): "
                         "the skins were converted one at a time\n";
    // The note comes before the batch's last line.
    const qsizetype last = free.err.lastIndexOf("trelvane-cli: 12 skins: ");
    ASSERT_GT(last, 0) << free.err.toStdString();
    EXPECT_EQ(withoutTime(err), withoutTime(QString(free.err).insert(last, note)));
    EXPECT_TRUE(contents(root + "/held") == contents(root + "/free"));
    EXPECT_EQ(outFiles(root + "/held").size(), 3 * skins.size());
}

#else
TEST_F(CliTest, ABatchGoesOnWithTheThreadsTheSystemGives)
{
    GTEST_SKIP() << "a limit on the user's processes (RLIMIT_NPROC)";
}
#endif

TEST(CliDemo, ConvertsTheDemoSkinWithTheSampleImportFile)
{
    const QString bin = TRELVANE_BIN_DIR;
    QTemporaryDir out;
    QProcess process;
    process.setWorkingDirectory(out.path());
    startsWithoutConsole(process);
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
