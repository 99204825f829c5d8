#include "converter/cli/stopsignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {
namespace {

std::atomic<bool> gStop{false};
volatile std::sig_atomic_t gStopSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void stopBetweenSkins(int signal)
{
    gStopSignal = signal;
    gStop.store(true);
}

} // namespace

void stopOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = stopBetweenSkins;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

const std::atomic<bool> &stopRequested()
{
    return gStop;
}

const char *stopSignalName()
{
    return strsignal(gStopSignal);
}

void endByStopSignal()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(gStopSignal, SIG_DFL);
    std::raise(gStopSignal);
    std::_Exit(128 + gStopSignal);
}

} // namespace cli
