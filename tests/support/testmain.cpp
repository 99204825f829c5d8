// The main of test programs that drive no widgets.

#include "common/platform/platform.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests start threads that end before the program does.
    platform::prepareForEndingThreads();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
