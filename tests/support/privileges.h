#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// Whether the test runs with root's rights, which let it write into any folder
// whatever its permissions say.
bool runsAsRoot();

// Closes the folder to new files and folders for every user, this one too
// (unless it is root), or opens it again: through its mode bits, or on Windows
// its access list, which binds administrators too. False when the system
// refuses.
bool closeFolderToNewFiles(const QString &folder, bool closed);

// Why a test that needs a user without those rights is skipped as root. When
// scripts/test runs as root, it runs every test skipped with these words again as
// a user of its own.
extern const char kNeedsAnUnprivilegedUser[];

// Skips the rest of the test when it runs as root: what follows shows what a user
// gets from a folder they may not write into.
#define REQUIRE_UNPRIVILEGED_USER()                                                                \
    if (!runsAsRoot()) {                                                                           \
    } else                                                                                         \
        GTEST_SKIP() << kNeedsAnUnprivilegedUser

// Closes the file to reading for every user, this one too (unless it is root),
// or opens it again: through its mode bits, or on Windows its access list, which
// binds administrators too. False when the system refuses.
bool closeFileToReading(const QString &file, bool closed);

// Whether the system refuses what the access list of a file or folder forbids.
// Windows does; Wine keeps the lists without enforcing them. POSIX systems have
// mode bits instead, which bind all but root.
bool accessListsEnforced();

// Why a test that needs the system to refuse what an access list forbids is
// skipped where the system does not enforce them.
extern const char kNeedsEnforcedAccessLists[];

// Skips the rest of the test unless the system refuses this process what a
// file's or folder's permissions forbid it: not as root, and not where access
// lists are not enforced.
#define REQUIRE_PERMISSIONS_THAT_BIND()                                                            \
    REQUIRE_UNPRIVILEGED_USER();                                                                   \
    if (accessListsEnforced()) {                                                                   \
    } else                                                                                         \
        GTEST_SKIP() << kNeedsEnforcedAccessLists

// A program and its arguments as a user without root's rights starts them: as
// they are when the test runs as one; as root, through setpriv as the user
// nobody, when that user may run the program. Nothing when neither can be (the
// test then skips with kNeedsAnUnprivilegedUser). Whatever the program reads
// must be open to others.
struct Command
{
    QString program;
    QStringList arguments;
};
std::optional<Command> asUnprivilegedUser(const QString &program, const QStringList &arguments);
