#include "platform/host/interrupts.hpp"

#include <csignal>

#include "platform/host/unfinishedfiles.hpp"

namespace platform::host {

namespace {

void (*interruptHandler)() = nullptr;
struct sigaction previousInterrupt {};
bool interruptTaken = false;

void onInterruptSignal(int) {
    if (interruptHandler != nullptr) interruptHandler();
}

// Hang-up and termination end the program as they would without us, once a file half
// written under a temporary name is gone.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP};
struct sigaction previousEnding[sizeof EndingSignals / sizeof EndingSignals[0]];
bool endingTaken[sizeof EndingSignals / sizeof EndingSignals[0]] = {};

void onEndingSignal(int sig) {
    removeUnfinishedFiles();
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
        if (EndingSignals[i] == sig) ::sigaction(sig, &previousEnding[i], nullptr);
    ::raise(sig);  // delivered as soon as this handler returns
}

}  // namespace

void takeInterrupt(void (*onInterrupt)()) {
    if (::sigaction(SIGINT, nullptr, &previousInterrupt) != 0 || previousInterrupt.sa_handler == SIG_IGN) return;
    interruptHandler = onInterrupt;
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    interruptTaken = true;
}

void releaseInterrupt() {
    if (interruptTaken) ::sigaction(SIGINT, &previousInterrupt, nullptr);
    interruptTaken = false;
}

void takeEndingRequests() {
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
        // Ignored on purpose (nohup), it stays ignored.
        if (::sigaction(EndingSignals[i], nullptr, &previousEnding[i]) != 0 ||
            previousEnding[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(EndingSignals[i], &action, nullptr);
        endingTaken[i] = true;
    }
}

void releaseEndingRequests() {
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
        if (endingTaken[i]) ::sigaction(EndingSignals[i], &previousEnding[i], nullptr);
        endingTaken[i] = false;
    }
}

}  // namespace platform::host
