// The program's signal dispositions, taken and given back in one way for every part
// that needs them (the terminal, the plain presentation, child programs, files being
// replaced). What is read inside a signal handler is kept in fixed room, so the
// handlers may use it: no allocation, no lock.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace platform::host {

// Handlers taken for some signals, and the dispositions they replaced, given back in
// the reverse order.
class TakenSignals {
public:
    // Installs `handler` for `sig` with no signal blocked inside it and no SA_RESTART
    // (a wait must see the signal), plus `flags`. A signal ignored on purpose (nohup, a
    // background job of a script) stays ignored when `keepIgnored`: false then.
    bool take(int sig, void (*handler)(int), bool keepIgnored, int flags = 0);
    bool holds(int sig) const { return previous(sig) != nullptr; }
    // Puts every replaced disposition back.
    void releaseAll();
    // For a handler of a signal that ends the program: the disposition from before
    // back (the default when there was none) and the signal raised again, delivered
    // as soon as the handler returns; so what happens is what would have happened
    // without us (the default action, a sanitizer's report). Async-signal-safe.
    void passOn(int sig) const;

private:
    const struct sigaction* previous(int sig) const;

    static constexpr int Capacity = 16;
    struct Slot {
        int signal = 0;
        struct sigaction action {};
    };
    Slot slots_[Capacity];
    volatile int count_ = 0;
};

// The signals ignored for the life of the scope (as system() does for a child's
// keyboard signals), and their dispositions put back after.
class SignalsIgnored {
public:
    explicit SignalsIgnored(std::initializer_list<int> signals);
    ~SignalsIgnored() { taken_.releaseAll(); }
    SignalsIgnored(const SignalsIgnored&) = delete;
    SignalsIgnored& operator=(const SignalsIgnored&) = delete;

private:
    TakenSignals taken_;
};

// The signals held back for the life of the scope; those that came meanwhile are
// delivered when it ends. errno is kept across the end.
class SignalsBlocked {
public:
    explicit SignalsBlocked(std::initializer_list<int> signals);
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
    // The mask from before the scope with `signals` let through: for a wait that is to
    // be the only place where they arrive (pselect()).
    sigset_t outsideWithout(std::initializer_list<int> signals) const;

private:
    sigset_t previous_{};
};

}  // namespace platform::host
