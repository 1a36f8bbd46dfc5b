// The one loop that hands bytes to a host descriptor: on after partial writes,
// interruptions and a descriptor that would block. On POSIX async-signal-safe (only
// write() and poll()), so signal handlers use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// False when the host refused part of the bytes (errno tells why; a write that takes
// nothing counts as ENOSPC).
bool writeAll(int fd, const void* data, std::size_t size);

// UTF-8 text for a person to read: on Windows, where `fd` is a console, written as
// UTF-16 (a console shows bytes in its code page, not as UTF-8); elsewhere its bytes
// through writeAll. False as writeAll.
bool writeText(int fd, std::string_view utf8);

}  // namespace platform
