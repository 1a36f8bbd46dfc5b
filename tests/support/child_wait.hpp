// Waiting for a test's child process with a limit: a child that hangs is killed and
// fails its test, naming itself, instead of holding the whole run until CTest's timeout.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

// The longest a child of a test may take; far beyond any test's own run, even under
// the sanitizers on a loaded machine.
inline constexpr std::chrono::seconds ChildLimit{120};

struct ChildEnd {
    int status = 0;  // as waitpid gives it
    int exitCode = -1;  // 128 + the signal for a child a signal ended
    bool timedOut = false;  // killed at the limit
};

inline int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Waits for `pid` to end; `what` names it in the failure when it had to be killed.
inline ChildEnd waitForChild(pid_t pid, const std::string& what, std::chrono::seconds limit = ChildLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ChildEnd end;
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        end.timedOut = true;
        ADD_FAILURE() << what << " was still running after " << limit.count() << " s and was killed";
    } else if (ended < 0) {
        ADD_FAILURE() << what << ": waitpid failed";
        return end;
    }
    end.status = status;
    end.exitCode = exitCodeOf(status);
    return end;
}

}  // namespace testing_support
