#include "platform/host/windows/handles.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

namespace platform::host {

HANDLE handleOf(int fd) {
    if (fd < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int descriptorFor(HANDLE handle, bool forWriting) {
    // Binary: the bytes pass as they are (reads and writes go to the handle anyway).
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                     _O_BINARY | (forWriting ? _O_WRONLY : _O_RDONLY));
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

}  // namespace platform::host
