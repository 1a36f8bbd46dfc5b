// The one loop that hands bytes to a host descriptor: on after partial writes,
// interruptions (unless its caller gives up at one) and a descriptor that would block.
// On POSIX async-signal-safe (only write(), poll() and a `giveUp` that is safe too),
// so signal handlers use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// False when the host refused part of the bytes (errno tells why; a write that takes
// nothing counts as ENOSPC), or when a write that a signal cut short (on Windows,
// Ctrl-C) finds `giveUp()` true (errno EINTR): a pipe whose reader takes nothing
// holds the write for good, and a Ctrl-Break must still end the program there.
bool writeAll(int fd, const void* data, std::size_t size, bool (*giveUp)() = nullptr);

// UTF-8 text for a person to read: on Windows, where `fd` is a console, written as
// UTF-16 (a console shows bytes in its code page, not as UTF-8); elsewhere its bytes
// through writeAll. False as writeAll.
bool writeText(int fd, std::string_view utf8);

}  // namespace platform
