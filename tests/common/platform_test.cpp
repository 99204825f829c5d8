#include "common/platform/platform.h"

#include <QRegularExpression>
#include <QString>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Threads that matched a regular expression end without harm, round after round,
// as the batch's workers do (the test's main readies the process as the programs'
// do). On Windows, before that, the end of such a thread crashed the program.
TEST(EndingThreads, ThreadsThatMatchedAPatternEndCleanly)
{
    const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (int round = 0; round < 20; ++round) {
        std::vector<qsizetype> parts(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&parts, &separators, t] {
                parts[size_t(t)] = QStringLiteral("a/b\\c").split(separators).size() + t;
            });
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(parts, (std::vector<qsizetype>{3, 4, 5, 6})) << "round " << round;
    }
}
