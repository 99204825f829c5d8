#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace converter {

// The results of a batch's skins, made on several threads and handed on in the
// order of the skins. Workers take the skins in order, never `window` or more
// ahead of the oldest one not yet released, so that memory and the temporary
// files stay bounded whatever the batch's length. Once `*stop` is set no skin is
// given out any more; the results of those given out before are still handed on.
//
// A skin whose conversion ran short of what the system gives (descriptors,
// memory) while other work went on beside it is given back (convertAgain())
// rather than put: it is given out again before any new skin, and from then on
// fewer skins are converted at once. The rule: half of the skins that were in
// conversion when it was given back, itself among them, and at least one; the
// number is never raised again. Once lowered, no skin is in conversion while a
// group is placed (placing()), so that at one skin at a time each conversion is
// alone: a skin that runs short then is put as it came out.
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
        , mTakings(size_t(mWindow))
        , mStop(stop)
    {
    }

    // For a worker: the index of the next skin to convert, or -1 when none is
    // left to take. A skin given back comes first. Waits while the next one
    // would be too far ahead, while as many skins are in conversion as are
    // allowed, and while a group is placed alone.
    qsizetype take()
    {
        std::unique_lock lock(mMutex);
        ++mWaiting;
        mRoomFreed.wait(lock, [this] { return (admitted() && (!mAgain.empty() || newOne())) || noneLeft(); });
        --mWaiting;
        qsizetype index = -1;
        if (admitted() && !mAgain.empty()) {
            index = *mAgain.begin();
            mAgain.erase(mAgain.begin());
        } else if (admitted() && newOne()) {
            index = mNext++;
        } else {
            return -1;
        }
        ++mConverting;
        ++mStarts;
        mTakings[size_t(index % mWindow)] = {mConverting == 1 && !mPlacing, mStarts};
        return index;
    }

    // For a worker: the result of the skin it took.
    void put(qsizetype index, Result result)
    {
        std::lock_guard lock(mMutex);
        mSlots[size_t(index % mWindow)] = std::move(result);
        ++mDone;
        converted();
        mResultReady.notify_one();
    }

    // For a worker whose skin ran short: unless it was the only work going on
    // from its taking to now (no other skin in conversion, no group placed),
    // the skin is given back, to be converted again, and fewer are converted at
    // once from now on; whether it was given back.
    bool convertAgain(qsizetype index)
    {
        std::lock_guard lock(mMutex);
        const Taking &taking = mTakings[size_t(index % mWindow)];
        if (taking.alone && taking.starts == mStarts)
            return false;
        lower(mConverting);
        mAgain.insert(index);
        converted();
        return true;
    }

    // For the thread that places: a group is placed from now until placed().
    // Once fewer skins are converted at once than at the start, it is placed
    // alone: this waits until the skins in conversion are done, and none is
    // given out until placed().
    void placing()
    {
        std::unique_lock lock(mMutex);
        ++mStarts;
        mPlacing = true;
        if (mLowered)
            holdUntilIdle(lock);
        mPlacingBeside = mConverting > 0;
        mPlacingStarts = mStarts;
    }

    // For the thread that places, when the group ran short: it is to be placed
    // again alone. When skins were in conversion beside it, fewer are
    // converted at once from now on, as for a skin given back (the placing
    // counted among them).
    void placeAlone()
    {
        std::unique_lock lock(mMutex);
        if (mPlacingBeside || mPlacingStarts != mStarts)
            lower(mConverting + 1);
        holdUntilIdle(lock);
        mPlacingBeside = false;
        mPlacingStarts = mStarts;
    }

    // The group is placed: skins are given out again.
    void placed()
    {
        std::lock_guard lock(mMutex);
        mPlacing = false;
        mHeld = false;
        mRoomFreed.notify_all();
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

    // How many workers are in take() now, waiting for a skin to be given out
    // or for the word that none is left.
    qsizetype waiting() const
    {
        std::lock_guard lock(mMutex);
        return mWaiting;
    }

    // How many skins may be in conversion at once now: as many as there are
    // workers until the batch has run short.
    qsizetype allowed() const
    {
        std::lock_guard lock(mMutex);
        return mAllowed;
    }

private:
    // How a skin in conversion was taken: with nothing else going on, and the
    // count of takings and placings by then.
    struct Taking
    {
        bool alone = false;
        quint64 starts = 0;
    };

    bool stopped() const { return mStop && mStop->load(); }

    // Called with the lock held, for each of the next three.
    bool admitted() const { return !mHeld && mConverting < mAllowed; }
    bool newOne() const { return mNext < mTotal && mNext < mReleased + mWindow && !stopped(); }
    // Nothing to give back and nothing new will be given: the workers may go. A
    // skin given back later is taken by the worker that gave it back.
    bool noneLeft() const { return mAgain.empty() && (mNext >= mTotal || stopped()); }

    // Called with the lock held: a skin is out of conversion.
    void converted()
    {
        --mConverting;
        mRoomFreed.notify_all();
        if (mConverting == 0)
            mIdle.notify_all();
    }

    // Called with the lock held, `inWork` in work when the batch ran short.
    void lower(qsizetype inWork)
    {
        mAllowed = std::min(mAllowed, std::max<qsizetype>(1, inWork / 2));
        mLowered = true;
    }

    // Called with the lock held: no skin is given out, and no skin is in
    // conversion once it returns.
    void holdUntilIdle(std::unique_lock<std::mutex> &lock)
    {
        mHeld = true;
        mIdle.wait(lock, [this] { return mConverting == 0; });
    }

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
    std::vector<Taking> mTakings; // of the skins in conversion, by slot
    std::set<qsizetype> mAgain;   // skins given back, to be converted again
    qsizetype mConverting = 0;
    qsizetype mWaiting = 0; // workers in take()
    qsizetype mAllowed = std::numeric_limits<qsizetype>::max();
    bool mLowered = false;
    quint64 mStarts = 0; // takings and placings so far
    bool mPlacing = false;
    bool mHeld = false;          // no skin is given out: a group is placed alone
    bool mPlacingBeside = false; // skins were in conversion when the placing began
    quint64 mPlacingStarts = 0;
    const std::atomic<bool> *mStop;
    mutable std::mutex mMutex;
    std::condition_variable mResultReady, mRoomFreed, mIdle;
};

} // namespace converter
