// The C library's descriptors over Win32 handles: the services above the host hold an
// int on every host, and on Windows each one stands for a handle the host opened.
#pragma once

#include <windows.h>

namespace platform::host {

// The handle behind a descriptor; INVALID_HANDLE_VALUE for none.
HANDLE handleOf(int fd);
// A descriptor that owns `handle` (closing it closes the handle), or -1 after closing
// the handle when the C library has no room for another.
int descriptorFor(HANDLE handle, bool forWriting);

}  // namespace platform::host
