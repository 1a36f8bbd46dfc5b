// The keyboard's interrupt and the host's requests to end the program, for a
// presentation that reads no keys of its own (the plain one).
#pragma once

namespace platform::host {

// Ctrl-C (and on Windows Ctrl-Break) calls `onInterrupt` instead of ending the
// program; the handler must be safe in a signal handler. Left alone when the program
// was started with the interrupt ignored on purpose (a background job of a script).
void takeInterrupt(void (*onInterrupt)());
void releaseInterrupt();

// A request to end the program (a hang-up, termination; a closed console window)
// ends it as it would without us, once a file half written under a temporary name is
// gone (platform/host/unfinishedfiles.hpp). Ignored on purpose (nohup), it stays so.
// With `interruptToo`, for a presentation that takes no keys from the user (headless),
// Ctrl-C (and Ctrl-Break) is one more such request.
void takeEndingRequests(bool interruptToo = false);
void releaseEndingRequests();

}  // namespace platform::host
