#pragma once

#include <atomic>

namespace cli {

// Ctrl-C, a closed terminal or a polite kill (SIGINT, SIGHUP, SIGTERM) sets the
// flag a batch checks between skins. Each handler runs once: a second signal has
// its usual effect at once. A signal the caller chose to ignore (a background
// job's SIGINT) stays ignored.
void stopOnSignals();
// An output whose reader has gone (a pipe closed by `head`) stops the batch the
// same way, and the program then ends by SIGPIPE, as filters do.
void stopForClosedOutput();
const std::atomic<bool> &stopRequested();
// The signal that set the flag, in the system's words ("Interrupt").
const char *stopSignalName();
// Ends the process by the signal that set the flag, so that a script or a shell
// running it knows how it ended.
[[noreturn]] void endByStopSignal();

} // namespace cli
