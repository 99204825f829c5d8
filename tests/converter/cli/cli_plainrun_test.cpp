// What a plain run of the command line says, without --explain: the count of
// each skin's problems and where to look, the batch's last line, skins that
// are no skins or several, and the small messages of its options.

#include "support/archives.h"
#include "support/fixtures.h"
#include "support/privileges.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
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
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    QString root;
};

// A dry run refuses what the real run would refuse of the destination, in the
// real run's words, as a user who may not write there: a folder that cannot be
// made, one no file can be made in. It leaves nothing behind.
TEST_F(CliPlainRunTest, ADryRunChecksTheDestinationAsTheRealRunWouldUseIt)
{
    // Open to others, as whoever runs the program reads it.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    writeFile(root + "/app/test.imp", "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\n");
    writeFile(root + "/app/test.skin", "1\r\n2\r\n3\r\n4\r\n");
    writePatternBmp(root + "/skins/Chrome/main.bmp", 8, 8, 1);
    QDir().mkpath(root + "/closed");
    QDir().mkpath(root + "/open");
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QFile::setPermissions(root + "/closed", readOnly);
    const auto probe = asUnprivilegedUser(TRELVANE_CLI, {});
    if (!probe)
        GTEST_SKIP() << kNeedsAnUnprivilegedUser;
    // Writable by that user too: the open destination and its parent.
    QFile::setPermissions(root + "/open", QFileDevice::Permissions(0x7777));
    struct Case
    {
        const char *name;
        QString dest;
        QString line; // the one line both runs give; empty: the dry run passes
    };
    const std::vector<Case> cases = {
        {"a folder no file can be made in", root + "/closed",
         "trelvane-cli: cannot write into the destination folder " + root + "/closed: Permission denied\n"},
        {"a folder to make where none can be", root + "/closed/new/deeper",
         "trelvane-cli: cannot make the destination folder " + root + "/closed/new/deeper: Permission denied\n"},
        {"below a file", root + "/app/test.skin/x",
         "trelvane-cli: cannot make the destination folder " + root + "/app/test.skin/x: Not a directory\n"},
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
        // The real run is refused in the same words where the folder is to be made.
        if (c.line.contains("cannot make")) {
            const auto real = asUnprivilegedUser(TRELVANE_CLI, arguments.mid(0, 4) + arguments.mid(5));
            const CliRun saved = runProgram(real->program, real->arguments, root);
            EXPECT_EQ(saved.exitCode, 1);
            EXPECT_EQ(saved.err, c.line);
        }
    }
}

} // namespace
