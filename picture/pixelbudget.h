#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace picture {

class PixelClaim;

// Pixels shared by bitmaps made on several threads: those of a batch's skins,
// each skin holding its bitmaps' pixels under a claim of its own. A claim that
// grows past what is left waits until enough is given back, unless it is the
// oldest claim open: that one always gets what it asks for (a bitmap's own
// limits still apply), so that it goes on to its end and gives everything back,
// and a claim alone is never held back, whatever its size. Every other claim
// grows only within the budget, so what is held at once stays within the budget
// plus what the oldest claim holds; the budget never deadlocks as long as the
// oldest claim's thread goes on.
class PixelBudget
{
public:
    explicit PixelBudget(qint64 pixels)
        : mPixels(pixels)
    {
    }
    PixelBudget(const PixelBudget &) = delete;
    PixelBudget &operator=(const PixelBudget &) = delete;

    qint64 pixels() const { return mPixels; }

    struct Usage
    {
        qint64 held = 0;  // by all claims
        qint64 peak = 0;  // the most held at once so far
        int holding = 0;  // claims holding pixels
        int waiting = 0;  // claims waiting for room
    };
    Usage usage() const;

    // Called after every change of the usage, and as a claim starts waiting, on
    // the thread of the claim that changed it, with no lock held. Set before any
    // claim is made.
    void setWatch(std::function<void(const Usage &)> watch) { mWatch = std::move(watch); }

private:
    friend class PixelClaim;

    quint64 open();
    void close(quint64 ticket, qint64 held);
    void grow(quint64 ticket, qint64 &held, qint64 pixels);
    void shrink(qint64 &held, qint64 pixels);
    // With the lock held: the usage, and the watch's turn (with it released).
    void changed(std::unique_lock<std::mutex> &lock);

    const qint64 mPixels;
    std::function<void(const Usage &)> mWatch;
    mutable std::mutex mMutex;
    std::condition_variable mRoom;
    Usage mUsage;
    quint64 mNextTicket = 0;
    std::set<quint64> mOpen; // the tickets of the open claims, the oldest first
};

// What one owner (a skin) holds of a budget, given back whole when it ends. Its
// bitmaps grow and shrink it from the owner's thread.
class PixelClaim
{
public:
    explicit PixelClaim(PixelBudget &budget)
        : mBudget(budget)
        , mTicket(budget.open())
    {
    }
    ~PixelClaim() { mBudget.close(mTicket, mHeld); }
    PixelClaim(const PixelClaim &) = delete;
    PixelClaim &operator=(const PixelClaim &) = delete;

    // Waits for room in the budget unless this is the oldest claim open.
    void grow(qint64 pixels) { mBudget.grow(mTicket, mHeld, pixels); }
    void shrink(qint64 pixels) { mBudget.shrink(mHeld, pixels); }
    qint64 held() const { return mHeld; }

private:
    PixelBudget &mBudget;
    const quint64 mTicket;
    qint64 mHeld = 0; // changed under the budget's lock, by the owner's thread alone
};

// The pixels one bitmap holds, counted as they change and, once it has one,
// held of a claim. The claim belongs to the bitmap, not to its content: a bitmap
// assigned another keeps its own claim and holds the other's pixels in it; a
// copy holds its pixels of the same claim as the one it copies.
class PixelHold
{
public:
    PixelHold() = default;
    PixelHold(const PixelHold &other);
    PixelHold(PixelHold &&other) noexcept;
    PixelHold &operator=(const PixelHold &other);
    PixelHold &operator=(PixelHold &&other);
    ~PixelHold() { set(0); }

    // Holds the pixels of this claim from now on, and none of the one before.
    void setClaim(PixelClaim *claim);
    // The pixels held now: more waits as PixelClaim::grow() does.
    void set(qint64 pixels);
    qint64 pixels() const { return mPixels; }

private:
    PixelClaim *mClaim = nullptr;
    qint64 mPixels = 0;
};

} // namespace picture
