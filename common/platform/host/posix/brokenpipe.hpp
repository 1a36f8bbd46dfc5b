// SIGPIPE held back around output to a printer: a reader that has gone (a pipe, a
// socket to the print scheduler) fails the write with EPIPE, which the program reports
// as a write failure, and the signal it raised is taken, so it never ends the program.
#pragma once

#include <signal.h>

#include <ctime>

namespace platform {

class BrokenPipeHeld {
public:
    BrokenPipeHeld() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~BrokenPipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec noWait{};
            ::sigtimedwait(&pipeOnly_, nullptr, &noWait);
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeHeld(const BrokenPipeHeld&) = delete;
    BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

private:
    sigset_t pipeOnly_{};
    sigset_t previous_{};
    bool alreadyPending_ = false;
};

}  // namespace platform
