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
#include "platform/host/doserrors.hpp"
#include "platform/host/hostprocess.hpp"

extern char** environ;

namespace platform::host {

namespace {

// While the child runs, Ctrl-C and Ctrl-\ are its own: the program ignores them, as
// system() does, and puts its own handling back afterwards.
class KeyboardSignalsIgnored {
public:
    KeyboardSignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &interrupt_);
        ::sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~KeyboardSignalsIgnored() {
        ::sigaction(SIGINT, &interrupt_, nullptr);
        ::sigaction(SIGQUIT, &quit_, nullptr);
    }
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

private:
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
};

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
        struct sigaction passOn {};
        passOn.sa_handler = passEndOn;
        sigemptyset(&passOn.sa_mask);
        ::sigaction(SIGTERM, &passOn, &terminate_);
        ::sigaction(SIGHUP, &passOn, &hangUp_);
    }
    // Puts the program's own handling back and then acts on a request that came
    // meanwhile, as it would have at the time.
    ~EndSignalsPassedOn() {
        runningChild = 0;
        ::sigaction(SIGTERM, &terminate_, nullptr);
        ::sigaction(SIGHUP, &hangUp_, nullptr);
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
    struct sigaction terminate_ {};
    struct sigaction hangUp_ {};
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

// Waits for the child to end; once an end is requested, for EndPatience at most. The
// signals that matter here (the child's end, a request to end) are blocked except
// inside pselect(), so none can arrive between a look at the child and the wait.
void waitFor(pid_t pid) {
    struct sigaction onChild {};
    onChild.sa_handler = childChanged;
    sigemptyset(&onChild.sa_mask);
    onChild.sa_flags = SA_NOCLDSTOP;
    struct sigaction childBefore {};
    ::sigaction(SIGCHLD, &onChild, &childBefore);
    sigset_t wakers;
    sigemptyset(&wakers);
    for (const int sig : {SIGCHLD, SIGTERM, SIGHUP}) sigaddset(&wakers, sig);
    sigset_t outside;
    ::sigprocmask(SIG_BLOCK, &wakers, &outside);
    sigset_t waiting = outside;
    for (const int sig : {SIGCHLD, SIGTERM, SIGHUP}) sigdelset(&waiting, sig);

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
    ::sigprocmask(SIG_SETMASK, &outside, nullptr);
    ::sigaction(SIGCHLD, &childBefore, nullptr);
}

}  // namespace

int runChild(const std::string& program, const std::string* argument, ChildHandover& handover) {
    std::vector<std::string> args{program};
    if (argument != nullptr) args.push_back(*argument);
    int failed = 0;
    {
        KeyboardSignalsIgnored keyboardSignals;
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
