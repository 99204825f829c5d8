/*
 * Keeps the first request to stop, from a signal or a closed output, for the batch to poll and the
 * process to end by.
 */
#include "converter/cli/stopsignals.h"

#include "common/platform/platform.h"

#include <csignal>

namespace cli {
namespace {

std::atomic<bool> gStop{false};
volatile std::sig_atomic_t gStopSignal = 0;
// A signal handler may use an atomic only if it is lock-free: the interrupted code could hold the
// lock.
static_assert(std::atomic<bool>::is_always_lock_free);

// The first request names the stop.
void requestStop(int signal)
{
    if (!gStop.exchange(true))
        gStopSignal = signal;
}

extern "C" void stopBetweenSkins(int signal)
{
    requestStop(signal);
}

} // namespace

void stopOnSignals()
{
    platform::onStopRequest(stopBetweenSkins);
}

void stopForClosedOutput()
{
    requestStop(platform::closedOutputStop());
}

const std::atomic<bool> &stopRequested()
{
    return gStop;
}

const char *stopSignalName()
{
    return platform::stopName(gStopSignal);
}

void endByStopSignal()
{
    platform::endByStop(gStopSignal);
}

} // namespace cli
