/*
 * Points the process's environment at a fresh temporary folder, then decides the exit status by
 * what is left there. The constructor has to run before anything reads those variables, and
 * verdict after the tests, while the folder still exists.
 */
#include "support/runtemp.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Where the toolkit keeps its runtime files when the environment names no such
// folder (as under CTest): a folder of the run's own, not counted as left over.
const QString kRuntime = QStringLiteral("runtime");

} // namespace

RunTemporaryFolder::RunTemporaryFolder()
    : mFolder(QDir::tempPath() + QStringLiteral("/trelvane-tests-XXXXXX"))
{
    // A constructor returns no status, so the failure is only printed here; verdict checks isValid
    // again and fails the run.
    if (!mFolder.isValid()) {
        std::fprintf(stderr, "cannot make the run's temporary folder below %s: %s\n",
                     qPrintable(QDir::tempPath()), qPrintable(mFolder.errorString()));
        return;
    }
    const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(mFolder.path()));
    for (const char *name : {"TMPDIR", "TMP", "TEMP"})
        qputenv(name, path);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = mFolder.filePath(kRuntime);
        QDir().mkdir(runtime);
        // Access for the owner alone, as the XDG rules ask of a runtime folder.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
}

int RunTemporaryFolder::verdict(int status) const
{
    if (!mFolder.isValid())
        return 1;
    QStringList left = QDir(mFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot);
    left.removeAll(kRuntime);
    // A failing status passes through unchanged.
    if (left.isEmpty())
        return status;
    std::fprintf(stderr, "The tests left in the temporary folder %s: %s\n",
                 qPrintable(QDir::toNativeSeparators(mFolder.path())), qPrintable(left.join(", ")));
    return 1;
}
