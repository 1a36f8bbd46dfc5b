// The printer file or device on a Windows host. Writes to it wait until taken (a
// Windows handle has no non-blocking mode), so the program never sees "would block".
#include <windows.h>

#include "platform/host/hostfiles.hpp"
#include "platform/host/windows/handles.hpp"
#include "platform/host/windows/utf16.hpp"
#include "platform/host/windows/winerrors.hpp"

namespace platform::host {

int openForAppending(const char* path, int& fd, bool& noReaderYet) {
    noReaderYet = false;
    fd = -1;
    const HANDLE handle = ::CreateFileW(toUtf16(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A named pipe whose every instance is taken: the printer is busy for now.
        noReaderYet = error == ERROR_PIPE_BUSY;
        return dosErrorFromWin32(noReaderYet ? ERROR_FILE_NOT_FOUND : error);
    }
    fd = descriptorFor(handle, true);
    return fd >= 0 ? 0 : dosErrorFromWin32(ERROR_TOO_MANY_OPEN_FILES);
}

bool writeSome(int fd, const char* data, std::size_t size, std::size_t& written, bool& wouldBlock) {
    written = 0;
    wouldBlock = false;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD took = 0;
    if (!::WriteFile(handleOf(fd), data, wanted, &took, nullptr)) {
        // Cut short by Ctrl-C (host/windows/interrupts.cpp): the caller looks at the
        // break, as after a wait, and tries again.
        wouldBlock = ::GetLastError() == ERROR_OPERATION_ABORTED;
        return false;
    }
    if (took == 0 && size > 0) return false;
    written = took;
    return true;
}

void waitWritable(int, int milliseconds) { ::Sleep(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)); }

}  // namespace platform::host
