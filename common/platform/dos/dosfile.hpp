// DOS file services: byte files with record size 1, erase. Every operation reports its
// result through ioReport (platform/pc/runtime.hpp), so with the I/O check on a failure
// ends the program with "Runtime error N".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An untyped file opened for reading with record size 1.
class ByteFile {
public:
    ByteFile() = default;
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    // Opens an existing file of the current directory (through the DOS view) for
    // reading. A read-only file opens; a directory gives 5.
    void open(std::string_view name);
    void seek(std::int64_t position);
    // Reads exactly `count` bytes from the file position; fewer is error 100.
    void read(void* buffer, std::size_t count);
    // Reads up to `count` bytes, fewer where the file ends first; gives how many.
    std::size_t readUpTo(void* buffer, std::size_t count);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int transfer(void* buffer, std::size_t count, std::size_t& done);

    int fd_ = -1;
    // A file the listing showed as regular is read at `position_` by positioned reads;
    // anything else (a host path naming a pipe or a device) through its own offset.
    bool positioned_ = false;
    std::int64_t position_ = 0;
};

// Erases a file of the current directory by its DOS name.
void eraseFile(std::string_view name);

}  // namespace platform
