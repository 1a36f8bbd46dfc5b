// The one loop that hands bytes to a host descriptor: on after partial writes,
// interruptions and a descriptor that would block. On POSIX async-signal-safe (only
// write() and poll()), so signal handlers use it too.
#pragma once

#include <cstddef>

namespace platform {

// False when the host refused part of the bytes (errno tells why; a write that takes
// nothing counts as ENOSPC).
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace platform
