#include "support/privileges.h"

#include <QDir>
#include <QFile>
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

bool closeFolderToNewFiles(const QString &folder, bool closed)
{
#ifdef Q_OS_WIN
    // Everyone may do anything, but for adding files and folders (0x2 and 0x4)
    // to this folder itself when it is closed.
    const wchar_t *access = closed ? L"D:P(D;;0x6;;;WD)(A;OICI;FA;;;WD)" : L"D:P(A;OICI;FA;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(access, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    const bool set = SetFileSecurityW(QDir::toNativeSeparators(folder).toStdWString().c_str(),
                                      DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
#else
    return QFile::setPermissions(folder, closed ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner
                                                      | QFile::ExeOwner);
#endif
}
