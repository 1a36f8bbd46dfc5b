// The current folder and the status of its entries on a Windows host.
#include <windows.h>

#include <string>

#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/host/windows/handles.hpp"
#include "platform/host/windows/utf16.hpp"
#include "platform/host/windows/winerrors.hpp"

namespace platform::host {

namespace {

std::int64_t ticksOf(const LARGE_INTEGER& time) { return time.QuadPart; }

// Which folder the handle is and its change times (in the host's 100 ns ticks, kept in
// the seconds fields whole: only equality is asked of them).
bool stampOfHandle(HANDLE handle, FolderStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle, &identity) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return false;
    stamp = FolderStamp{identity.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow,
                        ticksOf(times.LastWriteTime), 0, ticksOf(times.ChangeTime), 0};
    return true;
}

// The entry `path` names, links followed (a dangling one cannot be opened); devices
// and pipes are opened too, and come back as Other.
HANDLE openForStatus(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool statusOfHandle(HANDLE handle, Status& status) {
    status = Status{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) return true;  // a device or a pipe
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.kind = Kind::Directory;
    } else {
        status.kind = Kind::File;
        status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    }
    status.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

// What a listed link names now; false for a dangling one.
bool linkTarget(const std::wstring& name, Kind& kind) {
    const HANDLE handle = openForStatus(name);
    if (handle == INVALID_HANDLE_VALUE) return false;
    Status status;
    const bool known = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    kind = status.kind;
    return known;
}

// Why a folder search could not start: an empty folder (a drive's root has no "." to
// find) is no failure.
int searchFailure(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return 0;
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ? PathNotFound : AccessDenied;
}

HANDLE startSearch(WIN32_FIND_DATAW& found) {
    return ::FindFirstFileExW(L".\\*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
}

}  // namespace

int listCurrentFolder(FolderStamp& stamp, FolderSink& sink) {
    // Taken before the names: a change made while they are read shows as a change.
    if (!currentFolderStamp(stamp)) {
        const int failure = currentFolderFailure();
        return failure != 0 ? failure : AccessDenied;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = startSearch(found);
    if (search == INVALID_HANDLE_VALUE) return searchFailure(::GetLastError());
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        const DWORD attributes = found.dwFileAttributes;
        Kind kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Directory : Kind::File;
        // A link counts as what it names; a dangling one, or a device, not at all.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            (!linkTarget(std::wstring(wide), kind) || kind == Kind::Other))
            continue;
        const std::string name = toUtf8(wide);
        const bool hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 || name.front() == '.';
        sink.entry(name, kind, hidden);
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : AccessDenied;
}

bool currentFolderStamp(FolderStamp& stamp) {
    const HANDLE folder = openForStatus(L".");
    if (folder == INVALID_HANDLE_VALUE) return false;
    const bool known = stampOfHandle(folder, stamp);
    ::CloseHandle(folder);
    return known;
}

// Asked by path: a handle held on the folder would keep it from being renamed.
bool listedFolderStamp(FolderStamp& stamp) { return currentFolderStamp(stamp); }

int currentFolderFailure() {
    WIN32_FIND_DATAW found{};
    const HANDLE search = startSearch(found);
    if (search == INVALID_HANDLE_VALUE) return searchFailure(::GetLastError());
    ::FindClose(search);
    return 0;
}

std::string currentFolderPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return toUtf8(buffer);
        }
        buffer.resize(length);
    }
}

int changeCurrentFolder(const std::string& path) {
    if (::SetCurrentDirectoryW(toUtf16(path).c_str())) return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY
               ? PathNotFound
               : dosErrorFromWin32(error);
}

bool statusOf(const char* path, Status& status) {
    const HANDLE handle = openForStatus(toUtf16(path));
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return known;
}

bool statusOfOpen(int fd, Status& status) {
    const HANDLE handle = handleOf(fd);
    return handle != INVALID_HANDLE_VALUE && statusOfHandle(handle, status);
}

// Windows takes both slashes, and a drive letter's colon, as a path.
bool isPath(std::string_view name) { return name.find_first_of("/\\:") != std::string_view::npos; }

bool isTerminal(int fd) {
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(fd), &mode) != 0;
}

}  // namespace platform::host
