// The command line on skins whose files are there but cannot be read: such a
// skin is not saved, its line says which file and why, its previous files stay
// as they were, the batch goes on with the others and exits 1. The failures are
// real: archive entries no reader can unpack, on Linux a file whose every read
// fails, and on POSIX systems a process held to a few descriptors.

#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

using Files = std::map<QString, QByteArray>;

class CliReadFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        importFile = root + "/app/test.imp";
        writeFile(importFile, "R2,main.bmp\r\nW0,20,10\r\nZ0,0,0,20,10,0,0\r\nR2,text.bmp\r\n"
                              "Z1,0,0,9,3,0,0\r\n");
        writeFile(root + "/app/test.skin", "[skin]\r\n2\r\n3\r\nold\r\n5\r\n");
    }

    struct Run
    {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int exitCode = -1;
        QString out, err;
    };
    Run convert(const QStringList &arguments,
                [[maybe_unused]] const std::function<void()> &inChild = {},
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        startsWithoutConsole(cli);
#ifndef Q_OS_WIN
        if (inChild)
            cli.setChildProcessModifier(inChild);
#endif
        cli.start(TRELVANE_CLI, arguments);
        EXPECT_TRUE(cli.waitForFinished(60000));
        return {cli.exitStatus(), cli.exitCode(), printedText(cli.readAllStandardOutput()),
                printedText(cli.readAllStandardError())};
    }

    // The files of one skin in the destination, with their bytes.
    static Files skinFiles(const QString &dest, const QString &name)
    {
        Files files;
        for (const QString &suffix : {QStringLiteral(".skin"), QStringLiteral("_a.bmp"), QStringLiteral("_b.bmp")}) {
            const QString path = dest + "/" + name + suffix;
            if (QFileInfo::exists(path))
                files[name + suffix] = readFile(path);
        }
        return files;
    }

    // What an earlier run left for that skin: bytes no run of this test writes.
    static Files leavePrevious(const QString &dest, const QString &name)
    {
        Files files;
        for (const QString &suffix : {QStringLiteral(".skin"), QStringLiteral("_a.bmp"), QStringLiteral("_b.bmp")}) {
            const QByteArray bytes = "previous " + (name + suffix).toUtf8();
            writeFile(dest + "/" + name + suffix, bytes);
            files[name + suffix] = bytes;
        }
        return files;
    }

    QTemporaryDir dir;
    QString root;
    QString importFile;
};

// Each skin's main.bmp is there and cannot be read; text.bmp beside it can. The
// good skin given after it is saved all the same.
TEST_F(CliReadFailures, ASkinWithAFileThatCannotBeReadIsNotSaved)
{
    const QByteArray main = patternBmpBytes(20, 10, 1);
    const QByteArray text = patternBmpBytes(9, 3, 2);
    QByteArray corrupt = zipBytes({{.name = "main.bmp", .data = main}, {.name = "text.bmp", .data = text}});
    const qsizetype data = corrupt.indexOf("main.bmp") + 8;
    ASSERT_GT(data, 8);
    for (qsizetype i = data + 1; i < data + 40; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5a);
    struct Case
    {
        const char *name;
        QString skin;       // below the root
        QByteArray archive; // its bytes, for a skin archive
        const char *reason; // nothing for the unpacker's own words
    };
    std::vector<Case> cases = {
        {"an encrypted entry", "Locked.wsz",
         zipBytes({{.name = "main.bmp", .data = main, .flags = 0x0001}, {.name = "text.bmp", .data = text}}),
         "it is encrypted"},
        {"an entry one byte over the limit", "Huge.wsz",
         zipBytes({{.name = "main.bmp", .data = QByteArray((64 << 20) + 1, '\0')},
                   {.name = "text.bmp", .data = text}}),
         "it is larger than 64 MiB unpacked"},
        {"a corrupt deflate stream", "Corrupt.wsz", corrupt, nullptr},
    };
#ifdef Q_OS_LINUX
    // Every read of the process's own memory at its first address fails.
    const QString failing = root + "/skins/Failing";
    writeFile(failing + "/text.bmp", text);
    ASSERT_TRUE(QFile::link("/proc/self/mem", failing + "/main.bmp"));
    cases.push_back({"a file whose reads fail", "skins/Failing", {}, "Input/output error"});
#endif
    const QString good = root + "/skins/Good";
    writeFile(good + "/main.bmp", main);
    writeFile(good + "/text.bmp", text);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString skin = root + "/" + c.skin;
        if (!c.archive.isEmpty())
            writeFile(skin, c.archive);
        const QString name = QFileInfo(c.skin).completeBaseName();
        const QString dest = root + "/out/" + name;
        const Files previous = leavePrevious(dest, name);
        const QString report = root + "/report-" + name + ".jsonl";
        const Run r = convert({"--import", importFile, "--dest", dest, "--explain", "--report", report,
                               skin, good});
        ASSERT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();

        const QString shownSkin = QDir::toNativeSeparators(skin);
        const QString lead = "trelvane-cli: " + shownSkin + ": not saved: main.bmp cannot be read: ";
        const qsizetype at = r.err.indexOf(lead);
        ASSERT_GE(at, 0) << r.err.toStdString();
        const QString reason = r.err.mid(at + lead.size()).section('\n', 0, 0);
        if (c.reason)
            EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        else
            EXPECT_FALSE(reason.isEmpty());
        // Counted as an error of the run, listed as one, and never as a file
        // the skin lacks.
        EXPECT_TRUE(r.err.contains("trelvane-cli: " + shownSkin + ": 1 error, 1 warning")) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(": error: R2,main.bmp: main.bmp cannot be read: " + reason + " [file-unreadable]\n"))
            << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("[file-missing]")) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(good) + ": Skin saved!")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("1 saved, 0 saved with warnings, 1 not saved")) << r.err.toStdString();

        EXPECT_EQ(skinFiles(dest, name), previous);
        QStringList expected = {"Good.skin", "Good_a.bmp", "Good_b.bmp", name + ".skin", name + "_a.bmp",
                                name + "_b.bmp"};
        expected.sort();
        EXPECT_EQ(folderFiles(dest), expected);

        const QList<QByteArray> lines = readFile(report).split('\n');
        ASSERT_GE(lines.size(), 2);
        const QJsonObject entry = QJsonDocument::fromJson(lines[0]).object();
        EXPECT_EQ(entry["saved"].toBool(true), false);
        EXPECT_EQ(entry["reason"].toString(), "main.bmp cannot be read: " + reason);
        const QJsonObject first = entry["diagnostics"].toArray().at(0).toObject();
        EXPECT_EQ(first["code"].toString(), "file-unreadable");
        EXPECT_EQ(first["severity"].toString(), "error");
        EXPECT_EQ(first["line"].toInt(), 1);
        EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["saved"].toBool(false), true);
    }
}

#if !defined(Q_OS_WIN) && !defined(__SANITIZE_ADDRESS__)
// Held to a few descriptors (`ulimit -n`), a batch may fail to open any file at
// any point; at every such limit, from too few to start with to enough, each
// skin is either saved as a run with every descriptor would save it, or not
// saved with its reason and its previous files left; never saved from a read
// that failed. Which open fails first depends on what the other threads hold
// open at that moment (a file whose every read fails shows the same
// deterministically, above). Running short beside other skins, the batch
// converts fewer at once and tries again: at every limit that lets one skin
// alone be converted (found by converting one alone, held the same), the batch
// of four threads saves every skin and tells what a run with every descriptor
// tells; only below it are skins not saved.
//
// Not built under the sanitizers: UndefinedBehaviorSanitizer checks an object's
// type through descriptors of its own (a pipe to look at memory, the system's
// list of the process's mappings); without them it reports objects of the right
// type as wrong. The plain build runs it.
TEST_F(CliReadFailures, ShortOfDescriptorsNoSkinIsSavedFromAFailedRead)
{
    const QString bin = TRELVANE_BIN_DIR;
    const QString winamp = bin + "/winamp.imp";
    const QStringList names = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    QStringList skins;
    for (const QString &name : names) {
        skins << root + "/skins/" + name;
        ASSERT_TRUE(copyFolder(bin + "/skins/Ironbark", skins.last()));
    }
    // The batch's options, and so its open files beside those of its skins:
    // one skin alone is converted with the same.
    const QStringList options = {"--explain", "-j", "4"};
    const QStringList batch = options + skins;
    const QString freeDest = root + "/free";
    const QString freeReport = root + "/free.jsonl";
    const Run free = convert(QStringList{"--import", winamp, "--dest", freeDest, "--report", freeReport} + batch);
    ASSERT_EQ(free.exitCode, 0) << free.err.toStdString();

    const auto heldTo = [](int limit) {
        return [limit] {
            const rlimit few = {rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_NOFILE, &few);
        };
    };
    int aloneFrom = 0; // the lowest limit at which one skin alone was saved
    int allSaved = 0;  // the limits at which the batch saved every skin
    for (int limit = 4; limit <= 48; ++limit) {
        SCOPED_TRACE(limit);
        // One skin alone, held the same.
        const QString aloneDest = root + "/alone/" + QString::number(limit);
        const Run alone = convert(QStringList{"--import", winamp, "--dest", aloneDest, "--report",
                                              root + "/alone-" + QString::number(limit) + ".jsonl"}
                                      + options + QStringList{skins.first()},
                                  heldTo(limit));
        ASSERT_EQ(alone.status, QProcess::NormalExit) << alone.err.toStdString();
        const bool aloneSaved = alone.exitCode == 0;
        if (aloneSaved && aloneFrom == 0)
            aloneFrom = limit;
        EXPECT_EQ(aloneSaved, aloneFrom != 0) << "one skin alone was saved at a lower limit, not at this one";
        if (aloneSaved) {
            EXPECT_EQ(skinFiles(aloneDest, names.first()), skinFiles(freeDest, names.first()));
        }

        const QString dest = root + "/held/" + QString::number(limit);
        std::map<QString, Files> previous;
        for (const QString &name : names)
            previous[name] = leavePrevious(dest, name);
        const QString report = root + "/held-" + QString::number(limit) + ".jsonl";
        const Run r = convert(QStringList{"--import", winamp, "--dest", dest, "--report", report} + batch,
                              heldTo(limit));
        ASSERT_EQ(r.status, QProcess::NormalExit) << r.err.toStdString();
        if (aloneSaved) {
            // Every skin, and every word, as with every descriptor.
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, free.out);
            EXPECT_EQ(withoutTime(r.err), withoutTime(free.err));
            EXPECT_EQ(readFile(report).replace(dest.toUtf8(), freeDest.toUtf8()), readFile(freeReport));
            for (const QString &name : names)
                EXPECT_EQ(skinFiles(dest, name), skinFiles(freeDest, name)) << name.toStdString();
            ++allSaved;
            continue;
        }
        // Too few for the system's loader to open the program's libraries: 127
        // is its status, never the program's.
        if (r.exitCode == 127) {
            for (const QString &name : names)
                EXPECT_EQ(skinFiles(dest, name), previous[name]) << name.toStdString();
            continue;
        }
        EXPECT_FALSE(r.out.contains("[file-missing]")) << r.out.toStdString();
        bool everySaved = true;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString shown = QDir::toNativeSeparators(skins[i]);
            if (r.err.contains(shown + ": Skin saved!\n")) {
                EXPECT_EQ(skinFiles(dest, names[i]), skinFiles(freeDest, names[i])) << names[i].toStdString();
                continue;
            }
            everySaved = false;
            EXPECT_TRUE(r.err.contains("trelvane-cli: " + shown + ": not saved: ")
                        || r.err.startsWith("trelvane-cli: cannot read the import file"))
                << r.err.toStdString();
            EXPECT_EQ(skinFiles(dest, names[i]), previous[names[i]]) << names[i].toStdString();
        }
        EXPECT_EQ(r.exitCode, everySaved ? 0 : 1) << r.err.toStdString();
    }
    EXPECT_GT(aloneFrom, 0) << "no limit up to 48 descriptors let one skin alone be saved";
    EXPECT_EQ(allSaved, aloneFrom > 0 ? 48 - aloneFrom + 1 : 0);
}
#endif

} // namespace
