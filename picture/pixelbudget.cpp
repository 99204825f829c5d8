/*
 * Counts the pixels that claims hold against one shared total and blocks a thread that asks for
 * too much. PixelHold::set() turns a bitmap's new count into a difference, which its claim passes
 * to grow() or shrink(). Both the claim's count and the total change under mMutex, and shrink()
 * and close() wake the waiting threads to test again.
 */
#include "picture/pixelbudget.h"

#include <algorithm>

namespace picture {

PixelBudget::Usage PixelBudget::usage() const
{
    std::lock_guard lock(mMutex);
    return mUsage;
}

void PixelBudget::changed(std::unique_lock<std::mutex> &lock)
{
    if (!mWatch)
        return;
    const Usage now = mUsage;
    // The watch gets a copy, and the usage may have moved on by the time the lock is retaken.
    lock.unlock();
    mWatch(now);
    lock.lock();
}

quint64 PixelBudget::open()
{
    std::lock_guard lock(mMutex);
    const quint64 ticket = mNextTicket++;
    mOpen.insert(ticket);
    return ticket;
}

void PixelBudget::close(quint64 ticket, qint64 held)
{
    std::unique_lock lock(mMutex);
    mOpen.erase(ticket);
    mUsage.held -= held;
    if (held > 0)
        --mUsage.holding;
    // Another claim may be the oldest now, and go on whatever it asks for.
    mRoom.notify_all();
    changed(lock);
}

void PixelBudget::grow(quint64 ticket, qint64 &held, qint64 pixels)
{
    if (pixels <= 0)
        return;
    std::unique_lock lock(mMutex);
    const auto admitted = [&] {
        // Tickets rise, so the set's first is the oldest. With a budget of 100 and 80 held, a
        // younger claim asking for 30 waits.
        return mUsage.held + pixels <= mPixels || *mOpen.begin() == ticket;
    };
    if (!admitted()) {
        ++mUsage.waiting;
        changed(lock);
        // Tests before sleeping, so room given back while changed() had the lock released is not
        // missed.
        mRoom.wait(lock, admitted);
        --mUsage.waiting;
    }
    if (held == 0)
        ++mUsage.holding;
    held += pixels;
    mUsage.held += pixels;
    mUsage.peak = std::max(mUsage.peak, mUsage.held);
    changed(lock);
}

void PixelBudget::shrink(qint64 &held, qint64 pixels)
{
    if (pixels <= 0)
        return;
    std::unique_lock lock(mMutex);
    held -= pixels;
    mUsage.held -= pixels;
    if (held == 0)
        --mUsage.holding;
    mRoom.notify_all();
    changed(lock);
}

PixelHold::PixelHold(const PixelHold &other)
    : mClaim(other.mClaim)
{
    set(other.mPixels);
}

PixelHold::PixelHold(PixelHold &&other) noexcept
    : mClaim(other.mClaim)
    , mPixels(other.mPixels)
{
    // Leaves the source's destructor nothing to give back.
    other.mPixels = 0;
}

PixelHold &PixelHold::operator=(const PixelHold &other)
{
    set(other.mPixels);
    return *this;
}

PixelHold &PixelHold::operator=(PixelHold &&other)
{
    if (this == &other)
        return *this;
    if (mClaim == other.mClaim) {
        // Within one claim the pixels change hands: nothing more is held.
        set(0);
        mPixels = other.mPixels;
        other.mPixels = 0;
        return *this;
    }
    set(other.mPixels);
    other.set(0);
    return *this;
}

void PixelHold::setClaim(PixelClaim *claim)
{
    if (claim == mClaim)
        return;
    if (claim)
        claim->grow(mPixels);
    if (mClaim)
        mClaim->shrink(mPixels);
    mClaim = claim;
}

void PixelHold::set(qint64 pixels)
{
    if (mClaim) {
        // Going from 100 to 60 shrinks the claim by 40; an equal count shrinks it by 0, which
        // returns at once.
        if (pixels > mPixels)
            mClaim->grow(pixels - mPixels);
        else
            mClaim->shrink(mPixels - pixels);
    }
    mPixels = pixels;
}

} // namespace picture
