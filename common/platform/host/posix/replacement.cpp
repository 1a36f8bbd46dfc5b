// Opening, reading, replacing and erasing files on a POSIX host.
#include "platform/host/hostfiles.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/host/doserrors.hpp"
#include "platform/host/posix/signals.hpp"
#include "platform/host/unfinishedfiles.hpp"

namespace platform::host {

namespace {

constexpr int TemporaryTries = 100;

// Named pipes are opened without blocking so that a pipe without a writer or reader
// cannot hang the program; the descriptor is made blocking again afterwards.
int openUnblocked(const std::string& hostName, int flags, mode_t mode = 0666) {
    const int fd = ::open(hostName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return -(errno == ELOOP ? AccessDenied : dosErrorFromErrno(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A hidden name beside `target` that is no DOS map name: ".NAME.EXT~" and six
// characters that differ from one try to the next.
std::string temporaryNameFor(const std::string& target, unsigned serial) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 200) name.resize(200);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(::getpid()) << 20) ^ (serial * 0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36]);
        mix /= 36;
    }
    return folder + "." + name + "~" + suffix;
}

bool isWritableByOwner(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

int openExisting(const std::string& hostName) {
    const int fd = openUnblocked(hostName, O_RDONLY);
    if (fd < 0) return fd;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -AccessDenied;
    }
    return fd;
}

int openListedFile(const std::string& hostName) {
    // Non-blocking costs nothing on a regular file, whose reads never wait.
    const int fd = ::open(hostName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -(errno == ELOOP ? AccessDenied : dosErrorFromErrno(errno));
    return fd;
}

std::int64_t readSome(int fd, void* buffer, std::size_t size) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0) return errno == EINTR ? Interrupted : -dosErrorFromErrno(errno);
    return n;
}

std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t position) {
    const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(position));
    if (n < 0) return errno == EINTR ? Interrupted : -dosErrorFromErrno(errno);
    return n;
}

int seekTo(int fd, std::int64_t position) {
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? dosErrorFromErrno(errno) : 0;
}

int closeFile(int fd) { return ::close(fd) != 0 && errno != EINTR ? dosErrorFromErrno(errno) : 0; }

unsigned readersLimitOf(int fd) {
    struct stat st{};
    unsigned limit = 07777;
    if (fd < 0 || ::fstat(fd, &st) != 0) return limit;
    // Owner, group, others: each class keeps its bits only where it may read the source.
    constexpr mode_t classes[][2] = {{S_IRUSR, S_IRWXU}, {S_IRGRP, S_IRWXG}, {S_IROTH, S_IRWXO}};
    for (const auto& [read, all] : classes)
        if ((st.st_mode & read) == 0) limit &= ~static_cast<unsigned>(all);
    return limit;
}

int beginReplacement(const std::string& hostName, Replacement& replacement, unsigned permissionLimit) {
    replacement = Replacement{};
    mode_t mode = 0666;
    bool replacing = false;
    struct stat st{};
    if (::lstat(hostName.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return AccessDenied;
        // A file marked read-only is never replaced, whoever runs the program (root's
        // open would go through): DOS refuses it with access denied.
        if (S_ISREG(st.st_mode) && !isWritableByOwner(st)) return AccessDenied;
        // The user must be allowed to write the file itself, not only its folder. A
        // device or a pipe is written in place, as it always was.
        const int fd = openUnblocked(hostName, O_WRONLY | O_NOFOLLOW);
        if (fd < 0) return -fd;
        if (!S_ISREG(st.st_mode)) {
            replacement.fd = fd;
            replacement.target = hostName;
            return 0;
        }
        ::close(fd);
        mode = st.st_mode & 07777;
        replacing = true;
    } else if (errno != ENOENT) {
        return dosErrorFromErrno(errno);
    }
    mode &= static_cast<mode_t>(permissionLimit);

    for (unsigned serial = 0; serial < TemporaryTries; ++serial) {
        std::string temporary = temporaryNameFor(hostName, serial);
        int fd = -1;
        {
            // A signal that ends the program between the creation and the note would
            // leave the temporary behind.
            const SignalsBlocked held({SIGTERM, SIGHUP, SIGINT, SIGQUIT});
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) noteUnfinishedFile(temporary.c_str());
        }
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return dosErrorFromErrno(errno);
        // The replaced file's permissions exactly (the mask of the creation narrowed
        // them); a new file keeps the ones the user's mask gives.
        if (replacing) ::fchmod(fd, mode);
        replacement.fd = fd;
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
    if (replacement.temporary.empty()) return ::close(fd) != 0 && errno != EINTR ? ErrorDiskWrite : 0;
    // A file system may report a failed write only when the data goes to the disk.
    const bool synced = !replacement.durable || ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    int code = synced && closed ? 0 : ErrorDiskWrite;
    if (code == 0) {
        // A link planted meanwhile is refused as one found at the start would be.
        struct stat st{};
        if (::lstat(replacement.target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) code = AccessDenied;
    }
    if (code == 0 && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0)
        code = dosErrorFromErrno(errno);
    if (code != 0) ::unlink(replacement.temporary.c_str());
    forgetUnfinishedFile(replacement.temporary.c_str());
    replacement.temporary.clear();
    return code;
}

void abandonReplacement(Replacement& replacement) {
    if (replacement.fd >= 0) ::close(replacement.fd);
    if (!replacement.temporary.empty()) {
        ::unlink(replacement.temporary.c_str());
        forgetUnfinishedFile(replacement.temporary.c_str());
    }
    replacement = Replacement{};
}

int eraseHostFile(const std::string& hostName) {
    struct stat st{};
    if (::lstat(hostName.c_str(), &st) != 0) return dosErrorFromErrno(errno);
    // DOS erases neither directories nor files marked read-only; the view shows a file
    // its owner cannot write as read-only, so it is kept as well. A link is refused
    // rather than taken for the file it names.
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || !isWritableByOwner(st)) return AccessDenied;
    return ::unlink(hostName.c_str()) != 0 ? dosErrorFromErrno(errno) : 0;
}

}  // namespace platform::host
