// Checks of what file permissions deny, which must hold where the tests run as root
// (CI does), for whom permissions deny nothing: there the check runs as nobody.
#pragma once

#include <grp.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/child_wait.hpp"

namespace testing_support {

inline constexpr uid_t NobodyId = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

// What goes before a program's path to run it as nobody where the test is root:
// nothing for anyone else.
inline std::vector<std::string> asUnprivilegedUser() {
    if (!runningAsRoot()) return {};
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(NobodyId), "--regid=" + std::to_string(NobodyId),
            "--clear-groups"};
}

// Gives what `body` returns, run as nobody in a child process where the test is root,
// here for anyone else. The folders the body uses must be open to nobody. The child
// checks nothing itself (its failures would not reach the test): it only returns.
inline int unprivileged(const std::function<int()>& body) {
    if (!runningAsRoot()) return body();
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (child == 0) {
        constexpr int CouldNotDrop = 99;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(NobodyId, NobodyId, NobodyId) != 0 ||
            ::setresuid(NobodyId, NobodyId, NobodyId) != 0)
            ::_exit(CouldNotDrop);
        ::_exit(body());
    }
    return waitForChild(child, "the check run as nobody").exitCode;
}

}  // namespace testing_support
