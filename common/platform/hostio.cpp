#include "platform/hostio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime.hpp"

namespace platform::hostio {

namespace {

constexpr int AccessDenied = 5;

// Named pipes are opened without blocking so that a pipe without a writer or reader
// cannot hang the program; the descriptor is made blocking again afterwards.
int openUnblocked(const std::string& hostName, int flags) {
    const int fd = ::open(hostName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return -dosErrorFromErrno(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int openExisting(const std::string& hostName) {
    const int fd = openUnblocked(hostName, O_RDONLY);
    if (fd < 0) return fd;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -AccessDenied;
    }
    return fd;
}

int createOrEmpty(const std::string& hostName) {
    // A file marked read-only is never emptied, whoever runs the program (root's
    // open would go through): DOS refuses it with access denied.
    struct stat st{};
    if (::stat(hostName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return -AccessDenied;
    return openUnblocked(hostName, O_WRONLY | O_CREAT | O_TRUNC);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform::hostio
