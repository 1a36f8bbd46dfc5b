#include "platform/host/windows/winerrors.hpp"

#include <windows.h>

#include "platform/host/doserrors.hpp"

namespace platform::host {

int dosErrorFromWin32(unsigned long error) {
    switch (error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE: return PathNotFound;
        case ERROR_TOO_MANY_OPEN_FILES: return TooManyOpenFiles;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return NotEnoughMemory;
        case ERROR_BAD_FORMAT:
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH: return BadFormat;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ErrorDiskWrite;
        default: return AccessDenied;  // denied, shared, locked, a directory, read-only media
    }
}

int lastDosError() { return dosErrorFromWin32(::GetLastError()); }

}  // namespace platform::host
