#include "platform/printer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/childsignals.hpp"
#include "platform/doserrors.hpp"
#include "platform/hostwrite.hpp"

extern char** environ;

namespace platform {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// lpr along PATH. Only absolute entries are searched: an empty or relative one would
// mean the map directory, and a file there must never be run as the printer.
std::optional<std::string> findLpr() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate(dir);
        candidate += "/lpr";
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

// Starts lpr reading from a pipe; its own messages go nowhere, since they would land
// in the middle of a full-screen display (a failure shows in its exit status).
int spawnLpr(const std::string& lpr, PrinterChannel& channel) {
    int ends[2];
    if (::pipe(ends) != 0) return dosErrorFromErrno(errno);
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    const ChildSignalAttributes attrs({SIGPIPE});

    std::string arg0 = "lpr";
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, lpr.c_str(), &actions, attrs.get(), argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        return dosErrorFromErrno(failed);
    }
    channel.fd = ends[1];
    channel.child = pid;
    return 0;
}

}  // namespace

int openPrinter(PrinterChannel& channel) {
    channel = PrinterChannel{};
    if (const char* file = std::getenv("QUORLAN_PRN"); file != nullptr && *file != '\0') {
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return dosErrorFromErrno(errno);
        channel.fd = fd;
        return 0;
    }
    const auto lpr = findLpr();
    if (!lpr) return FileNotFound;
    return spawnLpr(*lpr, channel);
}

bool writePrinter(const PrinterChannel& channel, const char* data, std::size_t size) {
    if (channel.child < 0) return writeAll(channel.fd, data, size);
    // lpr may have ended; the broken pipe must fail this write, not end the program.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const bool written = writeAll(channel.fd, data, size);
    if (!written && errno == EPIPE && !alreadyPending) {
        const timespec noWait{};
        ::sigtimedwait(&pipeOnly, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

int closePrinter(PrinterChannel& channel) {
    int code = 0;
    if (channel.fd >= 0 && ::close(channel.fd) != 0 && errno != EINTR) code = ErrorDiskWrite;
    if (channel.child > 0) {
        int status = 0;
        pid_t waited;
        do {
            waited = ::waitpid(channel.child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited == channel.child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) code = ErrorDiskWrite;
    }
    channel = PrinterChannel{};
    return code;
}

}  // namespace platform
