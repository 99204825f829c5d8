#pragma once

#include "common/platform/platform.h"

#include <chrono>

namespace platform {

// The pauses of LockFile::lock() between its tries at a lock another holds,
// the same on every system: a millisecond at first, then longer, up to a
// twentieth of a second, so that a lock given up soon is taken soon and a
// long wait costs next to nothing; the wait told once after about a second,
// and ended as soon as the stop is set.
class LockWaiter
{
public:
    explicit LockWaiter(const LockWait &wait)
        : mWait(wait)
    {
    }

    // After a try that found the lock held: false when the wait is to end,
    // else true once it has paused.
    bool pause();

private:
    bool stopped() const { return mWait.stop && mWait.stop->load(); }

    const LockWait &mWait;
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
    std::chrono::milliseconds mPause{1};
    bool mTold = false;
};

} // namespace platform
