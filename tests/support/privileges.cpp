#include "support/privileges.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it builds on.
#include <sddl.h>
#else
#include <unistd.h>
#endif

bool runsAsRoot()
{
#ifdef Q_OS_WIN
    // Windows has no root: the permissions of a folder bind an administrator too.
    return false;
#else
    return geteuid() == 0;
#endif
}

const char kNeedsAnUnprivilegedUser[] =
    "needs an unprivileged user: root may write into any folder, read-only or not "
    "(scripts/test runs this test as one when it runs as root)";

const char kNeedsEnforcedAccessLists[] =
    "needs a system that enforces access lists: this one opened a file that its list closed "
    "to this process (Wine keeps the lists of files and folders without enforcing them)";

#ifdef Q_OS_WIN
namespace {

// Gives the file or folder the access list written in the system's notation
// for security descriptors.
bool setAccessList(const QString &path, const wchar_t *list)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(list, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    const bool set = SetFileSecurityW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                      DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

} // namespace
#endif

bool closeFileToReading(const QString &file, bool closed)
{
#ifdef Q_OS_WIN
    // Everyone may do anything with the file, but for reading its data (0x1)
    // when it is closed.
    return setAccessList(file, closed ? L"D:P(D;;0x1;;;WD)(A;;FA;;;WD)" : L"D:P(A;;FA;;;WD)");
#else
    return QFile::setPermissions(file, closed ? QFileDevice::Permissions()
                                              : QFile::ReadOwner | QFile::WriteOwner);
#endif
}

bool accessListsEnforced()
{
#ifdef Q_OS_WIN
    static const bool enforced = [] {
        QTemporaryDir dir;
        const QString file = dir.path() + "/closed";
        QFile make(file);
        if (!make.open(QIODevice::WriteOnly) || make.write("x") != 1)
            return false;
        make.close();
        if (!closeFileToReading(file, true))
            return false;
        const bool opened = QFile(file).open(QIODevice::ReadOnly);
        closeFileToReading(file, false);
        return !opened;
    }();
    return enforced;
#else
    return true;
#endif
}

bool closeFolderToNewFiles(const QString &folder, bool closed)
{
#ifdef Q_OS_WIN
    // Everyone may do anything, but for adding files and folders (0x2 and 0x4)
    // to this folder itself when it is closed.
    return setAccessList(folder, closed ? L"D:P(D;;0x6;;;WD)(A;OICI;FA;;;WD)" : L"D:P(A;OICI;FA;;;WD)");
#else
    return QFile::setPermissions(folder, closed ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner
                                                      | QFile::ExeOwner);
#endif
}

std::optional<Command> asUnprivilegedUser(const QString &program, const QStringList &arguments)
{
    if (!runsAsRoot())
        return Command{program, arguments};
#ifdef Q_OS_WIN
    return std::nullopt;
#else
    // nobody's number on Debian, whatever its name.
    const QStringList asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    QProcess probe;
    probe.start("setpriv", asNobody + QStringList{"test", "-x", program});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    return Command{"setpriv", asNobody + QStringList{program} + arguments};
#endif
}
