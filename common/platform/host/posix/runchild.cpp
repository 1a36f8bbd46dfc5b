// Child programs on a POSIX host: posix_spawn with an argument vector, the signals
// that matter while it runs, and the wait for its end.
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/posix/childsignals.hpp"
#include "platform/host/posix/signals.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/host/hostprocess.hpp"

extern char** environ;

namespace platform::host {

namespace {

// While the child has the terminal, a request to end the program (SIGTERM, SIGHUP) is
// passed on to the child and acted on once the child is gone: ending at once would
// leave the child running on a terminal that the shell has taken back.
volatile std::sig_atomic_t runningChild = 0;
volatile std::sig_atomic_t endRequested = 0;

void passEndOn(int sig) {
    endRequested = sig;
    if (runningChild > 0) ::kill(static_cast<pid_t>(runningChild), sig);
}

class EndSignalsPassedOn {
public:
    EndSignalsPassedOn() {
        endRequested = 0;
        for (const int sig : {SIGTERM, SIGHUP}) taken_.take(sig, passEndOn, false);
    }
    // Puts the program's own handling back and then acts on a request that came
    // meanwhile, as it would have at the time.
    ~EndSignalsPassedOn() {
        runningChild = 0;
        taken_.releaseAll();
        if (endRequested != 0) ::raise(endRequested);
    }
    EndSignalsPassedOn(const EndSignalsPassedOn&) = delete;
    EndSignalsPassedOn& operator=(const EndSignalsPassedOn&) = delete;

    // A request that came while the child was being started reaches it now.
    void childStarted(pid_t pid) {
        runningChild = pid;
        if (endRequested != 0) ::kill(pid, endRequested);
    }

private:
    TakenSignals taken_;
};

// Starts the child with every signal at its default and none blocked, so that an
// ignored Ctrl-C of ours does not become the child's; gives 0 or the errno value.
int spawn(const std::string& file, std::vector<std::string>& args, pid_t& pid) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const ChildSignalAttributes attrs({SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU});
    return ::posix_spawn(&pid, file.c_str(), nullptr, attrs.get(), argv.data(), environ);
}

// Asked to end, the program gives the child this long to end as well. An editor that
// takes longer (asking whether to save, say) is left running rather than killed with
// the user's text in it; the program ends all the same.
constexpr auto EndPatience = std::chrono::seconds(2);

void childChanged(int) {}  // only there to end a pselect()

// Waits until the child has ended or, once an end is requested, EndPatience has
// passed; the signals it waits for arrive only inside pselect() (`waiting`).
void waitWithWakers(pid_t pid, const sigset_t& waiting) {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended != 0 && !(ended < 0 && errno == EINTR)) break;
        if (endRequested != 0 && !deadline) deadline = Clock::now() + EndPatience;
        timespec left{};
        const timespec* timeout = nullptr;
        if (deadline) {
            const auto rest = std::chrono::ceil<std::chrono::nanoseconds>(*deadline - Clock::now());
            if (rest.count() <= 0) break;
            left.tv_sec = static_cast<time_t>(rest.count() / 1'000'000'000);
            left.tv_nsec = static_cast<long>(rest.count() % 1'000'000'000);
            timeout = &left;
        }
        ::pselect(0, nullptr, nullptr, nullptr, timeout, &waiting);
    }
}

// Waits for the child to end; once an end is requested, for EndPatience at most. The
// signals that matter here (the child's end, a request to end) are blocked except
// inside pselect(), so none can arrive between a look at the child and the wait.
void waitFor(pid_t pid) {
    TakenSignals childEnd;
    childEnd.take(SIGCHLD, childChanged, false, SA_NOCLDSTOP);
    {
        const SignalsBlocked wakers({SIGCHLD, SIGTERM, SIGHUP});
        waitWithWakers(pid, wakers.outsideWithout({SIGCHLD, SIGTERM, SIGHUP}));
    }
    childEnd.releaseAll();
}

}  // namespace

int runChild(const std::string& program, const std::string* argument, ChildHandover& handover) {
    std::vector<std::string> args{program};
    if (argument != nullptr) args.push_back(*argument);
    int failed = 0;
    {
        // While the child runs, Ctrl-C and Ctrl-\ are its own: the program ignores
        // them, as system() does, and puts its own handling back afterwards.
        const SignalsIgnored keyboardSignals({SIGINT, SIGQUIT});
        handover.handOver();
        {
            EndSignalsPassedOn endSignals;
            pid_t pid = -1;
            failed = spawn(program, args, pid);
            if (failed == 0) {
                endSignals.childStarted(pid);
                handover.started();
                waitFor(pid);
            }
        }
        handover.takeBack();
    }
    return failed == 0 ? 0 : dosErrorFromErrno(failed);
}

std::string pathInCurrentFolder(std::string_view hostName) { return "./" + std::string(hostName); }

}  // namespace platform::host
