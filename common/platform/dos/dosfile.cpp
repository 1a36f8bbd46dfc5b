// Byte files and erase.
#include "platform/dos/dosfile.hpp"

#include "platform/dos/dosdir.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/pc/runtime.hpp"

namespace platform {

ByteFile::~ByteFile() {
    if (fd_ >= 0) host::closeFile(fd_);
}

void ByteFile::open(std::string_view name) {
    if (fd_ >= 0) {
        host::closeFile(fd_);
        fd_ = -1;
    }
    // The map a search has just found and opened.
    if (const int fd = takeSearchHit(name); fd >= 0) {
        fd_ = fd;
        positioned_ = true;
        position_ = 0;
        return ioReport(0);
    }
    const auto entry = findEntry(name);
    if (!entry) return ioReport(FileNotFound);
    if (entry->kind == HostEntry::Kind::Directory) return ioReport(AccessDenied);
    const bool listed = entry->kind == HostEntry::Kind::File;
    const int fd = listed ? host::openListedFile(entry->hostName) : host::openExisting(entry->hostName);
    if (fd < 0) return ioReport(-fd);
    fd_ = fd;
    positioned_ = listed;
    position_ = 0;
    ioReport(0);
}

void ByteFile::seek(std::int64_t position) {
    if (fd_ < 0) return ioReport(ErrorFileNotOpen);
    if (positioned_) {
        // What a seek to there would give: only a negative position is refused.
        if (position < 0) return ioReport(AccessDenied);
        position_ = position;
        return ioReport(0);
    }
    ioReport(host::seekTo(fd_, position));
}

// Reads until `count` bytes are in or the file ends; 0 or the DOS code of a failure.
int ByteFile::transfer(void* buffer, std::size_t count, std::size_t& done) {
    if (fd_ < 0) return ErrorFileNotOpen;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        checkBreak();  // a pipe or device may keep the read waiting
        const std::int64_t n = positioned_ ? host::readAt(fd_, bytes + done, count - done, position_)
                                           : host::readSome(fd_, bytes + done, count - done);
        if (n == host::Interrupted) continue;
        if (n < 0) return static_cast<int>(-n);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    return 0;
}

void ByteFile::read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    const int code = transfer(buffer, count, done);
    ioReport(code != 0 ? code : done < count ? ErrorReadPastEnd : 0);
}

std::size_t ByteFile::readUpTo(void* buffer, std::size_t count) {
    std::size_t done = 0;
    ioReport(transfer(buffer, count, done));
    return done;
}

void ByteFile::close() {
    if (fd_ < 0) return ioReport(ErrorFileNotOpen);
    const int fd = fd_;
    fd_ = -1;
    ioReport(host::closeFile(fd));
}

void eraseFile(std::string_view name) {
    const auto hostName = hostNameOf(name);
    if (!hostName) return ioReport(FileNotFound);
    const int code = host::eraseHostFile(*hostName);
    if (code == 0) noteFileRemoved(*hostName);
    ioReport(code);
}

}  // namespace platform
