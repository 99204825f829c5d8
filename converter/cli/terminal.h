#pragma once

#include "converter/cli/output.h"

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

    // One line; names in it that hold control characters show them escaped
    // (\n), so that the line stays one line.
    void say(const QString &text);
    // Skins done of the total, the rate and the time left, at most ten times a
    // second.
    void progress(qsizetype done, qsizetype total);
    void clearProgress();
    // Since this was made, as the program started its work.
    double elapsedSeconds() const;

private:
    using Clock = std::chrono::steady_clock;
    void write(const QString &text);

    Output mErr = Output::standardError();
    bool mProgress;
    bool mShown = false;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastShown;
};

} // namespace cli
