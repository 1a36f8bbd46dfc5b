#include "platform/host/posix/signals.hpp"

#include <cerrno>

namespace platform::host {

bool TakenSignals::take(int sig, void (*handler)(int), bool keepIgnored, int flags) {
    if (count_ >= Capacity) return false;
    Slot& slot = slots_[count_];
    if (::sigaction(sig, nullptr, &slot.action) != 0) return false;
    if (keepIgnored && slot.action.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    slot.signal = sig;
    // Counted before the handler is in: a signal arriving now finds what it replaced.
    count_ = count_ + 1;
    ::sigaction(sig, &action, nullptr);
    return true;
}

void TakenSignals::releaseAll() {
    for (int i = count_ - 1; i >= 0; --i) ::sigaction(slots_[i].signal, &slots_[i].action, nullptr);
    count_ = 0;
}

const struct sigaction* TakenSignals::previous(int sig) const {
    for (int i = 0; i < count_; ++i)
        if (slots_[i].signal == sig) return &slots_[i].action;
    return nullptr;
}

void TakenSignals::passOn(int sig) const {
    if (const struct sigaction* before = previous(sig)) ::sigaction(sig, before, nullptr);
    else ::signal(sig, SIG_DFL);
    ::raise(sig);
}

SignalsIgnored::SignalsIgnored(std::initializer_list<int> signals) {
    for (const int sig : signals) taken_.take(sig, SIG_IGN, false);
}

SignalsBlocked::SignalsBlocked(std::initializer_list<int> signals) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int sig : signals) sigaddset(&blocked, sig);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

SignalsBlocked::~SignalsBlocked() {
    const int saved = errno;
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
}

sigset_t SignalsBlocked::outsideWithout(std::initializer_list<int> signals) const {
    sigset_t mask = previous_;
    for (const int sig : signals) sigdelset(&mask, sig);
    return mask;
}

}  // namespace platform::host
