// Requests from outside to stop: Ctrl-C (SIGINT), kill (SIGTERM) and a
// terminal that went away (SIGHUP).
//
// Once CatchInterrupts has run, these no longer end the process on the
// spot: each is noted, and the program acts on it where it is safe to stop,
// going its own way to the end (a setup program takes the path of a user
// who pressed Cancel, with the same clean-up).
//
// A request stays pending until the program acknowledges it; after that,
// further requests are noted and ignored, so that a second Ctrl-C cannot
// cut short the clean-up the first one started.
#pragma once

namespace wenmoor::platform {

// Installs the handlers (once; later calls do nothing). Programs started
// afterwards get the default dispositions back, as exec gives them.
void CatchInterrupts();

// The signal of a request that is pending (not acknowledged yet); 0 when
// there is none. Async-signal-safe to read; costs one load.
int PendingInterrupt();

// The program is acting on the pending request: later ones are ignored.
void AcknowledgeInterrupt();

// The signal of the first request of the process, acknowledged or not; 0
// when there was none.
int FirstInterrupt();

// Sends the first request on to another process (a child that is to stop
// the same way). False when there was none or the process is gone.
bool ForwardInterrupt(int pid);

}  // namespace wenmoor::platform
