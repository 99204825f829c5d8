#pragma once

#include <QString>

#include <gtest/gtest.h>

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
