// The main of test programs that drive widgets: one application object for the
// whole run, and a temporary folder of the run's own, which the tests must leave
// empty. Tests never need a display: without a platform chosen, they run
// offscreen (the build lists the tests by running the program, outside CTest).

#include "support/runtemp.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const RunTemporaryFolder temporary;
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return temporary.verdict(status);
}
