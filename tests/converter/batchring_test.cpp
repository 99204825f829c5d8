// The ring that hands a batch's results on in the order of its skins.

#include "converter/batch/batchring.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <thread>

namespace {

using Ring = converter::OrderedResults<int>;
using Clock = Ring::Clock;

const auto kLater = Clock::now() + std::chrono::hours(1);
constexpr Clock::duration kNoWait{0};

std::vector<int> handedOn(Ring &ring, qsizetype group, Clock::time_point flushBy = kLater)
{
    return ring.collect(group, flushBy, kNoWait).results;
}

// A worker taking a skin on a thread of its own.
class Taker
{
public:
    explicit Taker(Ring &ring)
        : mRing(ring)
        , mThread([this] {
            mTaken = mRing.take();
            mReturned = true;
        })
    {
    }
    ~Taker() { join(); }
    Taker(const Taker &) = delete;
    Taker &operator=(const Taker &) = delete;

    // Whether the worker waits in take(): watched until it is seen waiting
    // there or it has returned, whichever comes first.
    bool waits() const
    {
        while (!mReturned && mRing.waiting() == 0)
            std::this_thread::yield();
        return !mReturned;
    }
    bool returned() const { return mReturned; }
    // What take() gave once it returns.
    qsizetype join()
    {
        if (mThread.joinable())
            mThread.join();
        return mTaken;
    }

private:
    Ring &mRing;
    std::atomic<qsizetype> mTaken = -2;
    std::atomic<bool> mReturned = false;
    std::thread mThread;
};

TEST(OrderedResults, HandsOnInOrderOnceAGroupIsReadyOrAllThatRemain)
{
    Ring ring(5, 5);
    for (qsizetype i = 0; i < 5; ++i)
        ASSERT_EQ(ring.take(), i);
    EXPECT_EQ(ring.take(), -1);
    // Results come in any order; a group of two is due only once the first two
    // are there.
    struct Step
    {
        int put;
        std::vector<int> handedOn;
        qsizetype first;
    };
    const std::vector<Step> steps = {
        {3, {}, 0}, {1, {}, 0}, {4, {}, 0}, {0, {100, 101}, 0}, {2, {102, 103, 104}, 2},
    };
    qsizetype done = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.put);
        ring.put(step.put, 100 + step.put);
        const Ring::Handout handout = ring.collect(2, kLater, kNoWait);
        EXPECT_EQ(handout.results, step.handedOn);
        EXPECT_EQ(handout.done, ++done);
        if (!handout.results.empty()) {
            EXPECT_EQ(handout.first, step.first);
        }
        ring.release(qsizetype(handout.results.size()));
    }
    EXPECT_TRUE(ring.finished());
    EXPECT_EQ(ring.notTaken(), 0);
}

TEST(OrderedResults, AGroupNotFullWaitsForItsTimeUnlessNothingRemains)
{
    Ring ring(3, 3);
    for (int i = 0; i < 3; ++i)
        ring.take();
    ring.put(0, 10);
    EXPECT_EQ(handedOn(ring, 64), std::vector<int>{});
    // Past its time, what is ready in order goes; a result out of order does not.
    ring.put(2, 12);
    EXPECT_EQ(handedOn(ring, 64, Clock::now() - std::chrono::seconds(1)), std::vector<int>{10});
    ring.release(1);
    EXPECT_FALSE(ring.finished());
    ring.put(1, 11);
    EXPECT_EQ(handedOn(ring, 64), (std::vector<int>{11, 12}));
    EXPECT_TRUE(ring.finished());
}

TEST(OrderedResults, WorkersStayWithinTheWindowAndEveryResultGoesOnOnce)
{
    constexpr qsizetype kTotal = 2000, kWindow = 3;
    Ring ring(kTotal, kWindow);
    std::atomic<qsizetype> released = 0;
    std::atomic<bool> outside = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            QRandomGenerator random(quint32(17 + w));
            for (qsizetype i; (i = ring.take()) >= 0;) {
                // Released before it is said, so never behind the ring's own count.
                if (i >= released.load() + kWindow)
                    outside = true;
                if (random.bounded(2))
                    std::this_thread::yield();
                ring.put(i, int(i));
            }
        });
    std::vector<int> all;
    while (!ring.finished()) {
        const std::vector<int> group = ring.collect(2, kLater, std::chrono::seconds(10)).results;
        all.insert(all.end(), group.begin(), group.end());
        released += qsizetype(group.size());
        ring.release(qsizetype(group.size()));
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_FALSE(outside.load());
    ASSERT_EQ(qsizetype(all.size()), kTotal);
    for (qsizetype i = 0; i < kTotal; ++i)
        ASSERT_EQ(all[size_t(i)], i);
}

// With `window` skins given out and none released, a further take waits, even
// once their results are in and handed on; each result released lets exactly
// one more skin go.
TEST(OrderedResults, AFurtherTakeWaitsWhileTheWindowIsFullAndGoesOnOnceRoomIsReleased)
{
    for (const qsizetype window : {1, 2, 3}) {
        SCOPED_TRACE(window);
        Ring ring(2 * window + 1, window);
        for (qsizetype i = 0; i < window; ++i)
            ASSERT_EQ(ring.take(), i);
        Taker next(ring);
        ASSERT_TRUE(next.waits());
        for (qsizetype i = window - 1; i >= 0; --i)
            ring.put(i, int(10 + i));
        EXPECT_EQ(qsizetype(handedOn(ring, 1).size()), window);
        EXPECT_EQ(ring.waiting(), 1);
        EXPECT_FALSE(next.returned());
        ring.release(1);
        EXPECT_EQ(next.join(), window);
        // One released, one more given out: the window is full again, its
        // result handed on or not.
        Taker after(ring);
        ASSERT_TRUE(after.waits());
        ring.put(window, int(10 + window));
        EXPECT_EQ(handedOn(ring, 1), std::vector<int>{int(10 + window)});
        EXPECT_FALSE(after.returned());
        ring.release(1);
        EXPECT_EQ(after.join(), window + 1);
    }
}

TEST(OrderedResults, AStopGivesOutNoMoreAndLetsGoAWorkerWaitingForRoom)
{
    std::atomic<bool> stop = false;
    Ring ring(100, 2, &stop);
    ASSERT_EQ(ring.take(), 0);
    ASSERT_EQ(ring.take(), 1);
    // The window is full: this worker waits for room, which never comes.
    Taker waiting(ring);
    ASSERT_TRUE(waiting.waits());
    stop = true;
    ring.put(1, 11);
    ring.put(0, 10);
    // Seeing the stop, the ring hands on the two given out and wakes the worker.
    EXPECT_EQ(handedOn(ring, 64), (std::vector<int>{10, 11}));
    EXPECT_EQ(waiting.join(), -1);
    EXPECT_EQ(ring.take(), -1);
    EXPECT_TRUE(ring.finished());
    EXPECT_EQ(ring.notTaken(), 98);
}

// A skin given back for running short beside others comes before any new one;
// from then on half as many as were in conversion with it are given out at
// once. One that ran short while nothing else went on, no other skin in
// conversion nor a group placed from its taking on, is not given back.
TEST(OrderedResults, ASkinGivenBackComesFirstAndFewerGoAtOnce)
{
    Ring ring(8, 8);
    // Alone from its taking to its end: put as it came out.
    ASSERT_EQ(ring.take(), 0);
    EXPECT_FALSE(ring.convertAgain(0));
    ring.put(0, 10);
    // A group placed meanwhile is work beside it.
    ASSERT_EQ(ring.take(), 1);
    ring.placing();
    ring.placed();
    EXPECT_TRUE(ring.convertAgain(1));
    EXPECT_EQ(ring.allowed(), 1);
    ASSERT_EQ(ring.take(), 1);
    ring.put(1, 11);

    Ring four(8, 8);
    for (qsizetype i = 0; i < 4; ++i)
        ASSERT_EQ(four.take(), i);
    EXPECT_TRUE(four.convertAgain(1));
    EXPECT_EQ(four.allowed(), 2);
    four.put(0, 10);
    four.put(2, 12);
    // Three were in conversion; now one is, and the one given back goes next.
    EXPECT_EQ(four.take(), 1);
    std::atomic<qsizetype> next = -2;
    std::thread waiting([&] { next = four.take(); });
    four.put(3, 13);
    waiting.join();
    EXPECT_EQ(next.load(), 4);
    for (qsizetype i : {1, 4})
        four.put(i, int(10 + i));
    for (qsizetype i = 5; i < 8; ++i) {
        ASSERT_EQ(four.take(), i);
        EXPECT_FALSE(four.convertAgain(i));
        four.put(i, int(10 + i));
    }
    EXPECT_EQ(four.take(), -1);
    EXPECT_EQ(handedOn(four, 64), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_TRUE(four.finished());
}

// Once the batch has run short, a group is placed with no skin in conversion:
// the placing waits for those in conversion, and gives out none until placed.
TEST(OrderedResults, OnceShortAGroupIsPlacedAlone)
{
    Ring ring(4, 4);
    ASSERT_EQ(ring.take(), 0);
    ASSERT_EQ(ring.take(), 1);
    ASSERT_TRUE(ring.convertAgain(0));
    std::atomic<bool> placing = false;
    std::thread placer([&] {
        ring.placing();
        placing = true;
    });
    // The placing waits for skin 1; once it is done, nothing is in conversion.
    ring.put(1, 11);
    placer.join();
    EXPECT_TRUE(placing.load());
    std::atomic<qsizetype> taken = -2;
    std::thread worker([&] { taken = ring.take(); });
    ring.placed();
    worker.join();
    EXPECT_EQ(taken.load(), 0);
}

} // namespace
