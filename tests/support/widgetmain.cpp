// The main of test programs that drive widgets: one application object for the
// whole run. Tests never need a display: without a platform chosen, they run
// offscreen (the build lists the tests by running the program, outside CTest).

#include "common/platform/platform.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests and Qt start threads that end before the program does.
    platform::prepareForEndingThreads();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
