#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace cli {

// Standard error, with a progress line that other text clears first.
class Terminal
{
public:
    explicit Terminal(bool progress)
        : mProgress(progress)
    {
    }

    void say(const QString &text);
    // Skins done of the total, the rate and the time left, at most ten times a
    // second.
    void progress(qsizetype done, qsizetype total);
    void clearProgress();

private:
    using Clock = std::chrono::steady_clock;
    bool mProgress;
    bool mShown = false;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastShown;
};

} // namespace cli
