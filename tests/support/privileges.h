#pragma once

#include <gtest/gtest.h>

// Whether the test runs with root's rights, which let it write into any folder
// whatever its permissions say.
bool runsAsRoot();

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
