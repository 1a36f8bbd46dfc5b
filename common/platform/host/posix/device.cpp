// The printer file or device on a POSIX host.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/posix/brokenpipe.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"

namespace platform::host {

namespace {

bool isFifo(const char* path) {
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

int openForAppending(const char* path, int& fd, bool& noReaderYet) {
    noReaderYet = false;
    for (;;) {
        fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) return 0;
        if (errno == EINTR) continue;
        // A pipe with no reader yet: the printer is not switched on.
        if (errno == ENXIO && isFifo(path)) {
            noReaderYet = true;
            return FileNotFound;
        }
        return dosErrorFromErrno(errno);
    }
}

bool writeSome(int fd, const char* data, std::size_t size, std::size_t& written, bool& wouldBlock) {
    const BrokenPipeHeld held;
    written = 0;
    wouldBlock = false;
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wouldBlock = true;
            return false;
        }
        if (n < 0) return false;
        if (n == 0 && size > 0) {
            errno = ENOSPC;
            return false;
        }
        written = static_cast<std::size_t>(n);
        return true;
    }
}

void waitWritable(int fd, int milliseconds) {
    pollfd out{fd, POLLOUT, 0};
    ::poll(&out, 1, milliseconds);
}

}  // namespace platform::host
