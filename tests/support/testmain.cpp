// The main of test programs without widgets: a temporary folder of the run's
// own, which the tests must leave empty.

#include "support/runtemp.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const RunTemporaryFolder temporary;
    return temporary.verdict(RUN_ALL_TESTS());
}
