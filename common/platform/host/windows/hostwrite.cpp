#include "platform/host/hostwrite.hpp"

#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/host/windows/handles.hpp"
#include "platform/host/windows/utf16.hpp"

namespace platform {

bool writeAll(int fd, const void* data, std::size_t size, bool (*giveUp)()) {
    const HANDLE handle = host::handleOf(fd);
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD took = 0;
        if (!::WriteFile(handle, next, wanted, &took, nullptr)) {
            // Cut short by Ctrl-C (host/windows/interrupts.cpp): on, as after EINTR.
            if (::GetLastError() == ERROR_OPERATION_ABORTED) {
                if (giveUp != nullptr && giveUp()) {
                    errno = EINTR;
                    return false;
                }
                continue;
            }
            return false;
        }
        if (took == 0) {
            errno = ENOSPC;
            return false;
        }
        next += took;
        size -= took;
        if (size > 0 && giveUp != nullptr && giveUp()) {
            errno = EINTR;
            return false;
        }
    }
    return true;
}

bool writeText(int fd, std::string_view utf8) {
    const HANDLE handle = host::handleOf(fd);
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) return writeAll(fd, utf8.data(), utf8.size());
    const std::wstring text = host::toUtf16(utf8);
    const wchar_t* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A console takes limited pieces, each ending on a whole character.
        DWORD wanted = left > 8192 ? 8192 : static_cast<DWORD>(left);
        if (wanted < left && next[wanted - 1] >= 0xD800 && next[wanted - 1] <= 0xDBFF) --wanted;
        DWORD took = 0;
        if (!::WriteConsoleW(handle, next, wanted, &took, nullptr)) {
            if (::GetLastError() == ERROR_OPERATION_ABORTED) continue;
            return false;
        }
        if (took == 0) {
            errno = ENOSPC;
            return false;
        }
        next += took;
        left -= took;
    }
    return true;
}

}  // namespace platform
