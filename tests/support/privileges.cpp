#include "support/privileges.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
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
