#include "platform/printer/printer.hpp"

#include <cstdlib>
#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"

namespace platform {

namespace {

// How often a printer pipe that nobody reads yet is tried again.
constexpr int ReaderWaitMilliseconds = 100;

// Opens the printer file or device for appending. It is not to block the program: a
// pipe or device that holds it is waited on where Ctrl-Break is seen, and so is a pipe
// with no reader yet (the printer is not switched on).
int openPrinterFile(const char* path, int& fd) {
    for (;;) {
        bool noReaderYet = false;
        const int code = host::openForAppending(path, fd, noReaderYet);
        if (!noReaderYet) return code;
        waitForDevice(-1, ReaderWaitMilliseconds);
        if (breakRequested()) return ErrorDiskWrite;
    }
}

// Writes on until all is taken; a printer that takes nothing for now is waited for
// (unless `mayWait` is false), the screen showing meanwhile.
bool writeToDevice(int fd, const char* data, std::size_t size, bool mayWait) {
    while (size > 0) {
        std::size_t written = 0;
        bool wouldBlock = false;
        if (!host::writeSome(fd, data, size, written, wouldBlock)) {
            if (!wouldBlock || !mayWait) return false;
            waitForDevice(fd);
            if (breakRequested()) return false;
            continue;
        }
        data += written;
        size -= written;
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
    if (fd_ >= 0 && host::closeFile(fd_) != 0) code = ErrorDiskWrite;
    fd_ = -1;
    if (job_ && !finishPrintQueueJob(*job_)) code = ErrorDiskWrite;
    job_.reset();
    return code;
}

void Printer::abandon(const char* data, std::size_t size) {
    if (fd_ >= 0) {
        if (size > 0) writeToDevice(fd_, data, size, false);
        host::closeFile(fd_);
        fd_ = -1;
    }
    if (job_) cancelPrintQueueJob(*job_);
    job_.reset();
}

}  // namespace platform
