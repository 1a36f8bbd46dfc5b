#include "platform/printer/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/host/brokenpipe.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"

namespace platform {

namespace {

// How often a printer pipe that nobody reads yet is tried again.
constexpr int ReaderWaitMilliseconds = 100;

bool isFifo(const char* path) {
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

// Opens the printer file or device for appending. It is not to block the program: a
// pipe or device that holds it is waited on where Ctrl-Break is seen, and so is a pipe
// with no reader yet (the printer is not switched on).
int openPrinterFile(const char* path, int& fd) {
    for (;;) {
        fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) return 0;
        if (errno == EINTR) continue;
        if (errno != ENXIO || !isFifo(path)) return dosErrorFromErrno(errno);
        waitForDevice(-1, ReaderWaitMilliseconds);
        if (breakRequested()) return ErrorDiskWrite;
    }
}

// Writes on until all is taken; a printer that takes nothing for now is waited for
// (unless `mayWait` is false), the screen showing meanwhile.
bool writeToDevice(int fd, const char* data, std::size_t size, bool mayWait) {
    const BrokenPipeHeld held;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!mayWait) return false;
            waitForDevice(fd);
            if (breakRequested()) {
                errno = EINTR;
                return false;
            }
            continue;
        }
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

}  // namespace

Printer::Printer() = default;
Printer::~Printer() { abandon(nullptr, 0); }

int Printer::open(std::string_view title) {
    abandon(nullptr, 0);
    text_ = QueueText{};
    if (const char* file = std::getenv("QUORLAN_PRN"); file != nullptr && *file != '\0') return openPrinterFile(file, fd_);
    return openPrintQueueJob(job_, dosToHost(title));
}

bool Printer::isOpen() const { return fd_ >= 0 || job_ != nullptr; }

bool Printer::write(const char* data, std::size_t size) {
    beforeDeviceOutput();
    if (fd_ >= 0) return writeToDevice(fd_, data, size, true);
    if (!job_) return false;
    std::string text;
    text_.convert(std::string_view(data, size), text);
    return writePrintQueueJob(*job_, text);
}

int Printer::close() {
    int code = 0;
    if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) code = ErrorDiskWrite;
    fd_ = -1;
    if (job_ && !finishPrintQueueJob(*job_)) code = ErrorDiskWrite;
    job_.reset();
    return code;
}

void Printer::abandon(const char* data, std::size_t size) {
    if (fd_ >= 0) {
        if (size > 0) writeToDevice(fd_, data, size, false);
        ::close(fd_);
        fd_ = -1;
    }
    if (job_) cancelPrintQueueJob(*job_);
    job_.reset();
}

}  // namespace platform
