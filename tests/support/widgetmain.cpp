// The main of test programs that drive widgets: one application object for the
// whole run, and a temporary folder of the run's own, which the tests must leave
// empty. Tests never need a display: without a platform chosen, they run
// offscreen (the build lists the tests by running the program, outside CTest).
// Text is shown in the font the build ships for the tests, at the size the
// desktop's default font has on Linux, so that what tests measure is the same on
// every system.

#include "common/platform/platform.h"

#include "support/runtemp.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests and Qt start threads that end before the program does.
    platform::prepareForEndingThreads();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const RunTemporaryFolder temporary;
    int status = 0;
    {
        QApplication app(argc, argv);
        const int font = QFontDatabase::addApplicationFont(QStringLiteral(TRELVANE_TEST_FONT));
        if (font < 0) {
            std::fprintf(stderr, "cannot load the tests' font %s\n", TRELVANE_TEST_FONT);
            return 1;
        }
        QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).first(), 9));
        status = RUN_ALL_TESTS();
    }
    return temporary.verdict(status);
}
