/*
 * Writes whole lines and one redrawn progress line to the same output. mShown records whether a
 * progress line stands on the screen. say() relies on it to wipe that line first, and
 * clearProgress() writes nothing when there is none.
 */
#include "converter/cli/terminal.h"

#include "converter/save/report.h"

namespace cli {

void Terminal::say(const QString &text)
{
    clearProgress();
    write(converter::withControlsEscaped(text) + QLatin1Char('\n'));
}

void Terminal::write(const QString &text)
{
    mErr.write(text);
}

void Terminal::progress(qsizetype done, qsizetype total)
{
    if (!mProgress)
        return;
    const auto now = Clock::now();
    // A call with done equal to total always passes, so the final count is shown.
    if (mShown && done < total && now - mLastShown < std::chrono::milliseconds(100))
        return;
    mLastShown = now;
    const double seconds = std::chrono::duration<double>(now - mStart).count();
    const double rate = seconds > 0 ? double(done) / seconds : 0;
    QString line = QStringLiteral("[%1/%2]").arg(done).arg(total);
    if (done > 0 && rate > 0) {
        // 50 of 200 done in 20 seconds is 2.5 a second; the 150 left take 60, shown as 1:00.
        const long long left = (long long)(double(total - done) / rate + 0.5);
        line += QStringLiteral(" %1 skins/s, %2:%3 left")
                    .arg(rate, 0, 'f', 1)
                    .arg(left / 60)
                    .arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    write(QStringLiteral("\r\033[K") + line);
    mShown = true;
}

void Terminal::clearProgress()
{
    if (mShown)
        write(QStringLiteral("\r\033[K"));
    mShown = false;
}

double Terminal::elapsedSeconds() const
{
    return std::chrono::duration<double>(Clock::now() - mStart).count();
}

} // namespace cli
