#include "platform/host/hostwrite.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool writeAll(int fd, const void* data, std::size_t size, bool (*giveUp)()) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR) {
            if (giveUp != nullptr && giveUp()) return false;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        next += n;
        size -= static_cast<std::size_t>(n);
        // A signal that comes once some bytes went ends the write short instead.
        if (size > 0 && giveUp != nullptr && giveUp()) {
            errno = EINTR;
            return false;
        }
    }
    return true;
}

bool writeText(int fd, std::string_view utf8) { return writeAll(fd, utf8.data(), utf8.size()); }

}  // namespace platform
