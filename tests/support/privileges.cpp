#include "support/privileges.h"

#include <unistd.h>

bool runsAsRoot()
{
    return geteuid() == 0;
}

const char kNeedsAnUnprivilegedUser[] =
    "needs an unprivileged user: root may write into any folder, read-only or not "
    "(scripts/test runs this test as one when it runs as root)";
