// Opening, reading, replacing and erasing files on a Windows host.
#include <windows.h>

#include <io.h>

#include <string>

#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/host/unfinishedfiles.hpp"
#include "platform/host/windows/handles.hpp"
#include "platform/host/windows/utf16.hpp"
#include "platform/host/windows/winerrors.hpp"

namespace platform::host {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int TemporaryTries = 100;

// Reads share the file with everyone, deleting and renaming included, so that an open
// map never stops a replacement or an erase. A directory cannot be opened so (5).
int openForReading(const std::string& hostName) {
    const HANDLE handle = ::CreateFileW(toUtf16(hostName).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -lastDosError();
    const int fd = descriptorFor(handle, false);
    return fd >= 0 ? fd : -TooManyOpenFiles;
}

std::int64_t readFrom(int fd, void* buffer, std::size_t size, OVERLAPPED* at) {
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (::ReadFile(handleOf(fd), buffer, wanted, &got, at)) return got;
    const DWORD error = ::GetLastError();
    // The end of a file read at a position, and a pipe whose writer has gone.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    // Cut short by Ctrl-C (host/windows/interrupts.cpp).
    if (error == ERROR_OPERATION_ABORTED) return Interrupted;
    return -dosErrorFromWin32(error);
}

// A hidden name beside `target` that is no DOS map name: ".NAME.EXT~" and six
// characters that differ from one try to the next.
std::string temporaryNameFor(const std::string& target, unsigned serial) {
    const std::size_t slash = target.find_last_of("/\\:");
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 200) name.resize(200);
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                             (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                             (serial * 0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36]);
        mix /= 36;
    }
    return folder + "." + name + "~" + suffix;
}

// What stands at `name` without following a link: 0 with `attributes` set, 0 with
// `exists` false when nothing does, or the DOS code of why it cannot be told.
int lookWithoutFollowing(const std::wstring& name, DWORD& attributes, bool& exists) {
    attributes = ::GetFileAttributesW(name.c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : dosErrorFromWin32(error);
}

// A link, a directory and a file marked read-only are never written or erased.
bool isRefused(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
}

}  // namespace

int openExisting(const std::string& hostName) { return openForReading(hostName); }

int openListedFile(const std::string& hostName) { return openForReading(hostName); }

std::int64_t readSome(int fd, void* buffer, std::size_t size) { return readFrom(fd, buffer, size, nullptr); }

std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t position) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    return readFrom(fd, buffer, size, &at);
}

int seekTo(int fd, std::int64_t position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    return ::SetFilePointerEx(handleOf(fd), to, nullptr, FILE_BEGIN) ? 0 : lastDosError();
}

int closeFile(int fd) { return ::_close(fd) == 0 ? 0 : AccessDenied; }

// Windows gives a new file the permissions of its folder, whatever the source's.
unsigned readersLimitOf(int) { return 07777; }

int beginReplacement(const std::string& hostName, Replacement& replacement, unsigned) {
    replacement = Replacement{};
    const std::wstring target = toUtf16(hostName);
    DWORD attributes = 0;
    bool exists = false;
    if (const int code = lookWithoutFollowing(target, attributes, exists); code != 0) return code;
    if (exists && isRefused(attributes)) return AccessDenied;
    if (exists) {
        // A device or a pipe is written in place.
        const HANDLE handle = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return lastDosError();
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            replacement.fd = descriptorFor(handle, true);
            replacement.target = hostName;
            return replacement.fd >= 0 ? 0 : TooManyOpenFiles;
        }
        ::CloseHandle(handle);
    }
    // The new file has the marks of the one it replaces (hidden, say), as a POSIX
    // replacement has its permissions.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD marks = exists && (attributes & Kept) != 0 ? attributes & Kept : FILE_ATTRIBUTE_NORMAL;
    for (unsigned serial = 0; serial < TemporaryTries; ++serial) {
        std::string temporary = temporaryNameFor(hostName, serial);
        // Open to deletion: the console's control handler removes it while the
        // program still writes it, when the program is ended from outside.
        const HANDLE handle = ::CreateFileW(toUtf16(temporary).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, marks, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
        if (handle == INVALID_HANDLE_VALUE) return lastDosError();
        noteUnfinishedFile(temporary.c_str());
        replacement.fd = descriptorFor(handle, true);
        if (replacement.fd < 0) {
            removeQuietly(temporary.c_str());
            forgetUnfinishedFile(temporary.c_str());
            return TooManyOpenFiles;
        }
        replacement.target = hostName;
        replacement.temporary = std::move(temporary);
        return 0;
    }
    return AccessDenied;
}

int commitReplacement(Replacement& replacement) {
    if (replacement.fd < 0) return 0;
    const int fd = replacement.fd;
    replacement.fd = -1;
    if (replacement.temporary.empty()) return ::_close(fd) == 0 ? 0 : ErrorDiskWrite;
    // A file system may report a failed write only when the data goes to the disk.
    const bool flushed = !replacement.durable || ::FlushFileBuffers(handleOf(fd));
    const bool closed = ::_close(fd) == 0;
    int code = flushed && closed ? 0 : ErrorDiskWrite;
    const std::wstring target = toUtf16(replacement.target);
    const std::wstring temporary = toUtf16(replacement.temporary);
    if (code == 0) {
        // A link or a read-only mark put there meanwhile is refused as one found at
        // the start would be.
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && isRefused(attributes)) code = AccessDenied;
    }
    if (code == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) code = lastDosError();
    if (code != 0) ::DeleteFileW(temporary.c_str());
    forgetUnfinishedFile(replacement.temporary.c_str());
    replacement.temporary.clear();
    return code;
}

void abandonReplacement(Replacement& replacement) {
    if (replacement.fd >= 0) ::_close(replacement.fd);
    if (!replacement.temporary.empty()) {
        removeQuietly(replacement.temporary.c_str());
        forgetUnfinishedFile(replacement.temporary.c_str());
    }
    replacement = Replacement{};
}

int eraseHostFile(const std::string& hostName) {
    const std::wstring name = toUtf16(hostName);
    DWORD attributes = 0;
    bool exists = false;
    if (const int code = lookWithoutFollowing(name, attributes, exists); code != 0) return code;
    if (!exists) return FileNotFound;
    // DOS erases neither directories nor files marked read-only; a link is refused
    // rather than taken for the file it names.
    if (isRefused(attributes)) return AccessDenied;
    return ::DeleteFileW(name.c_str()) ? 0 : lastDosError();
}

}  // namespace platform::host
