// The current folder and the status of its entries on a POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"

namespace platform::host {

namespace {

// The DOS code of a current directory that cannot be listed: 3 when it was removed
// (it stays open as the current directory but holds no names any more), 5 when it
// cannot be read. `st` gets the directory's status.
int directoryFailure(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return AccessDenied;
    if (st.st_nlink != 0) return 0;
    // Some file systems count no links on directories; the host's own path of the
    // current directory tells a removed one.
    char path[4096];
    return ::getcwd(path, sizeof path) == nullptr && errno == ENOENT ? PathNotFound : 0;
}

FolderStamp stampOf(const struct stat& st) {
    return FolderStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

bool statusFrom(const struct stat& st, Status& status) {
    if (S_ISDIR(st.st_mode)) {
        status.kind = Kind::Directory;
        status.size = 0;
    } else if (S_ISREG(st.st_mode)) {
        status.kind = Kind::File;
        status.size = st.st_size;
    } else {
        status.kind = Kind::Other;
        status.size = 0;
    }
    status.readOnly = (st.st_mode & S_IWUSR) == 0;
    return true;
}

// The folder last listed, held open for listedFolderStamp (and closed in children).
int listedFolder = -1;

void holdListed(int fd) {
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listedFolder >= 0) ::close(listedFolder);
    listedFolder = held;
}

}  // namespace

int listCurrentFolder(FolderStamp& stamp, FolderSink& sink) {
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return errno == ENOENT ? PathNotFound : AccessDenied;
    const int fd = ::dirfd(dir);
    struct stat folder{};
    if (const int code = directoryFailure(fd, folder); code != 0) {
        ::closedir(dir);
        return code;
    }
    // Taken before the names: a change made while they are read shows as a change.
    stamp = stampOf(folder);
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) break;
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        // The kind of entry comes with the name on most file systems; only links (which
        // are followed: a dangling one is no file DOS could show) and entries of
        // unknown kind are asked about. Sizes and the read-only mark are looked up by
        // the search, for its hits only.
        unsigned char type = item->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st{};
            if (::fstatat(fd, item->d_name, &st, 0) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Pipes, sockets and devices are not files of a FAT disk (and opening a pipe
        // would wait for a writer).
        if (type != DT_DIR && type != DT_REG) continue;
        sink.entry(name, type == DT_DIR ? Kind::Directory : Kind::File, name.front() == '.');
    }
    const int failed = errno;
    if (failed == 0) holdListed(fd);
    ::closedir(dir);
    if (failed != 0) return failed == ENOENT ? PathNotFound : AccessDenied;
    return 0;
}

bool currentFolderStamp(FolderStamp& stamp) {
    struct stat st{};
    if (::stat(".", &st) != 0) return false;
    stamp = stampOf(st);
    return true;
}

bool listedFolderStamp(FolderStamp& stamp) {
    struct stat st{};
    if (listedFolder < 0 || ::fstat(listedFolder, &st) != 0) return false;
    stamp = stampOf(st);
    return true;
}

int currentFolderFailure() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? PathNotFound : AccessDenied;
    struct stat st{};
    const int code = directoryFailure(fd, st);
    ::close(fd);
    return code;
}

std::string currentFolderPath() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

int changeCurrentFolder(const std::string& path) {
    if (::chdir(path.c_str()) == 0) return 0;
    const int failed = errno;
    return failed == ENOENT || failed == ENOTDIR ? PathNotFound : dosErrorFromErrno(failed);
}

bool statusOf(const char* path, Status& status) {
    struct stat st{};
    return ::stat(path, &st) == 0 && statusFrom(st, status);
}

bool statusOfOpen(int fd, Status& status) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && statusFrom(st, status);
}

bool isPath(std::string_view name) { return name.find('/') != std::string_view::npos; }

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace platform::host
