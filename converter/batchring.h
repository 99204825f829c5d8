#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace converter {

// The results of a batch's skins, made on several threads and handed on in the
// order of the skins. Workers take the skins in order, never `window` or more
// ahead of the oldest one not yet released, so that memory and the temporary
// files stay bounded whatever the batch's length. Once `*stop` is set no skin is
// given out any more; the results of those given out before are still handed on.
template<typename Result>
class OrderedResults
{
public:
    using Clock = std::chrono::steady_clock;

    OrderedResults(qsizetype total, qsizetype window, const std::atomic<bool> *stop = nullptr)
        : mTotal(total)
        , mWindow(window < 1 ? 1 : window)
        , mEnd(total)
        , mSlots(size_t(mWindow))
        , mStop(stop)
    {
    }

    // For a worker: the index of the next skin to convert, or -1 when none is
    // left to take. Waits while the next one would be too far ahead.
    qsizetype take()
    {
        std::unique_lock lock(mMutex);
        mRoomFreed.wait(lock, [this] {
            return mNext >= mTotal || mNext < mReleased + mWindow || stopped();
        });
        if (mNext >= mTotal || stopped())
            return -1;
        return mNext++;
    }

    // For a worker: the result of the skin it took.
    void put(qsizetype index, Result result)
    {
        std::lock_guard lock(mMutex);
        mSlots[size_t(index % mWindow)] = std::move(result);
        ++mDone;
        mResultReady.notify_one();
    }

    struct Handout
    {
        qsizetype first = 0;         // the index of the first result
        std::vector<Result> results; // in the order of the skins; empty when none was due
        qsizetype done = 0;          // results put so far, in any order
    };

    // Waits at most `wait` for results to be due, and hands them on: those ready
    // in order after the last handed on, once there are `group` of them, once
    // they are all that remain, or, past `flushBy`, as soon as there is one.
    Handout collect(qsizetype group, Clock::time_point flushBy, Clock::duration wait)
    {
        std::unique_lock lock(mMutex);
        const auto due = [&] {
            advance();
            return mReady - mHanded >= group || mReady == mEnd
                   || (mReady > mHanded && Clock::now() > flushBy);
        };
        const bool isDue = mResultReady.wait_for(lock, wait, due);
        Handout handout;
        handout.first = mHanded;
        handout.done = mDone;
        if (!isDue)
            return handout;
        for (; mHanded < mReady; ++mHanded) {
            std::optional<Result> &slot = mSlots[size_t(mHanded % mWindow)];
            handout.results.push_back(std::move(*slot));
            slot.reset();
        }
        return handout;
    }

    // The results handed on are done with: their room goes to the next skins.
    void release(qsizetype count)
    {
        std::lock_guard lock(mMutex);
        mReleased += count;
        mRoomFreed.notify_all();
    }

    // Whether every skin given out has been handed on, and no more will be.
    bool finished() const
    {
        std::lock_guard lock(mMutex);
        return mHanded >= mEnd;
    }

    // Skins never given out because of the stop; final once finished.
    qsizetype notTaken() const
    {
        std::lock_guard lock(mMutex);
        return mTotal - mEnd;
    }

private:
    bool stopped() const { return mStop && mStop->load(); }

    // Called with the lock held. Once stopped, the skins to wait for are those
    // given out before, and the workers waiting for room are let go.
    void advance()
    {
        if (mEnd == mTotal && stopped()) {
            mEnd = mNext;
            mRoomFreed.notify_all();
        }
        while (mReady < mEnd && mReady < mReleased + mWindow && mSlots[size_t(mReady % mWindow)])
            ++mReady;
    }

    const qsizetype mTotal;
    const qsizetype mWindow;
    qsizetype mEnd;          // the skins the batch goes through
    qsizetype mNext = 0;     // the next skin a worker takes
    qsizetype mDone = 0;     // results put
    qsizetype mReady = 0;    // results present in order, from the first
    qsizetype mHanded = 0;   // results handed on
    qsizetype mReleased = 0; // results done with
    std::vector<std::optional<Result>> mSlots;
    const std::atomic<bool> *mStop;
    mutable std::mutex mMutex;
    std::condition_variable mResultReady, mRoomFreed;
};

} // namespace converter
