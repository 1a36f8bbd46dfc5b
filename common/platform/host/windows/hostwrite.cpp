#include "platform/host/hostwrite.hpp"

#include <windows.h>

#include <cerrno>

#include "platform/host/windows/handles.hpp"

namespace platform {

bool writeAll(int fd, const void* data, std::size_t size) {
    const HANDLE handle = host::handleOf(fd);
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD took = 0;
        if (!::WriteFile(handle, next, wanted, &took, nullptr)) {
            // Cut short by Ctrl-C (host/windows/interrupts.cpp): on, as after EINTR.
            if (::GetLastError() == ERROR_OPERATION_ABORTED) continue;
            return false;
        }
        if (took == 0) {
            errno = ENOSPC;
            return false;
        }
        next += took;
        size -= took;
    }
    return true;
}

}  // namespace platform
