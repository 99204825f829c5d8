#pragma once

#include "picture/pixelbudget.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Follows a budget's usage through its watch, for a test to wait on. A wait
// ends once what it waits for has come, or after a minute, which only a fault
// that would otherwise hang the test runs into: the test then fails on what did
// not come, never on the time.
class BudgetWatch
{
public:
    using Usage = picture::PixelBudget::Usage;
    using Test = std::function<bool(const Usage &)>;

    explicit BudgetWatch(picture::PixelBudget &budget)
    {
        budget.setWatch([this](const Usage &usage) { seen(usage); });
    }

    // The first change that passes `trigger` holds up the thread that made it
    // until a change passes `until` (at once when one has already). Set before
    // the budget is used.
    void holdUp(Test trigger, Test until)
    {
        mTrigger = std::move(trigger);
        mUntil = std::move(until);
    }
    // Whether a change passed `until`.
    bool letGo() const
    {
        std::lock_guard lock(mMutex);
        return mLetGo;
    }

    // Waits until the latest change passes `test`; whether it came.
    bool await(const Test &test)
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, kPatience, [&] { return test(mLast); });
    }

    // The most held since the last restart.
    qint64 mostHeld() const
    {
        std::lock_guard lock(mMutex);
        return mMost;
    }
    void restart()
    {
        std::lock_guard lock(mMutex);
        mMost = mLast.held;
    }

private:
    static constexpr auto kPatience = std::chrono::minutes(1);

    void seen(const Usage &usage)
    {
        std::unique_lock lock(mMutex);
        mLast = usage;
        mMost = std::max(mMost, usage.held);
        if (mUntil && mUntil(usage))
            mLetGo = true;
        mChanged.notify_all();
        if (mTrigger && !mTriggered && mTrigger(usage)) {
            mTriggered = true;
            mChanged.wait_for(lock, kPatience, [this] { return mLetGo; });
        }
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    Usage mLast;
    qint64 mMost = 0;
    Test mTrigger, mUntil;
    bool mTriggered = false;
    bool mLetGo = false;
};
