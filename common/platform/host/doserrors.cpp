#include "platform/host/doserrors.hpp"

#include <cerrno>

namespace platform {

int dosErrorFromErrno(int err) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return PathNotFound;
        case EMFILE:
        case ENFILE: return TooManyOpenFiles;
        case ENOEXEC: return BadFormat;
        case ENOMEM: return NotEnoughMemory;
        case ENOSPC: return ErrorDiskWrite;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        default: return AccessDenied;
    }
}

}  // namespace platform
