// Spawn attributes that start a child program with no signal blocked and the given
// signals at their default action, whatever this program blocks or ignores itself.
#pragma once

#include <signal.h>
#include <spawn.h>

#include <initializer_list>

namespace platform {

class ChildSignalAttributes {
public:
    explicit ChildSignalAttributes(std::initializer_list<int> defaulted) {
        posix_spawnattr_init(&attrs_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attrs_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int sig : defaulted) sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attrs_, &defaults);
        posix_spawnattr_setflags(&attrs_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~ChildSignalAttributes() { posix_spawnattr_destroy(&attrs_); }
    ChildSignalAttributes(const ChildSignalAttributes&) = delete;
    ChildSignalAttributes& operator=(const ChildSignalAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attrs_; }

private:
    posix_spawnattr_t attrs_{};
};

}  // namespace platform
