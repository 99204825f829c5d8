// The main of test programs that drive no widgets: a temporary folder of the
// run's own, which the tests must leave empty.

#include "common/platform/platform.h"

#include "support/runtemp.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests start threads that end before the program does.
    platform::prepareForEndingThreads();
    ::testing::InitGoogleTest(&argc, argv);
    const RunTemporaryFolder temporary;
    return temporary.verdict(RUN_ALL_TESTS());
}
