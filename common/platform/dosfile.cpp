// Byte files and erase.
#include "platform/dosfile.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/dosdir.hpp"
#include "platform/hostio.hpp"
#include "platform/runtime.hpp"

namespace platform {

namespace {

int errnoCode() { return dosErrorFromErrno(errno); }

}  // namespace

ByteFile::~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
}

void ByteFile::open(std::string_view name) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const auto hostName = hostNameOf(name);
    if (!hostName) return ioReport(FileNotFound);
    const int fd = hostio::openExisting(*hostName);
    if (fd < 0) return ioReport(-fd);
    fd_ = fd;
    ioReport(0);
}

void ByteFile::seek(std::int64_t position) {
    if (fd_ < 0) return ioReport(ErrorFileNotOpen);
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return ioReport(errnoCode());
    ioReport(0);
}

void ByteFile::read(void* buffer, std::size_t count) {
    if (fd_ < 0) return ioReport(ErrorFileNotOpen);
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ioReport(errnoCode());
        if (n == 0) return ioReport(ErrorReadPastEnd);
        done += static_cast<std::size_t>(n);
    }
    ioReport(0);
}

void ByteFile::close() {
    if (fd_ < 0) return ioReport(ErrorFileNotOpen);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return ioReport(errnoCode());
    ioReport(0);
}

void eraseFile(std::string_view name) {
    const auto hostName = hostNameOf(name);
    if (!hostName) return ioReport(FileNotFound);
    const int code = hostio::eraseHostFile(*hostName);
    invalidateDirectoryView();
    ioReport(code);
}

}  // namespace platform
