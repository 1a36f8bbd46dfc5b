#include "platform/host/interrupts.hpp"

#include <csignal>

#include "platform/host/posix/signals.hpp"
#include "platform/host/unfinishedfiles.hpp"

namespace platform::host {

namespace {

void (*interruptHandler)() = nullptr;
TakenSignals interrupt;

void onInterruptSignal(int) {
    if (interruptHandler != nullptr) interruptHandler();
}

// Hang-up and termination end the program as they would without us, once a file half
// written under a temporary name is gone.
TakenSignals ending;

void onEndingSignal(int sig) {
    removeUnfinishedFiles();
    ending.passOn(sig);
}

}  // namespace

void takeInterrupt(void (*onInterrupt)()) {
    interruptHandler = onInterrupt;
    interrupt.take(SIGINT, onInterruptSignal, true);
}

void releaseInterrupt() { interrupt.releaseAll(); }

void takeEndingRequests(bool interruptToo) {
    for (const int sig : {SIGTERM, SIGHUP}) ending.take(sig, onEndingSignal, true);
    if (interruptToo) ending.take(SIGINT, onEndingSignal, true);
}

void releaseEndingRequests() { ending.releaseAll(); }

}  // namespace platform::host
