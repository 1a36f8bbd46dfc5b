// The host's files and folders as the DOS services meet them. One interface, built for
// the host at hand (host/posix, host/windows): names are UTF-8 on both sides of it,
// failures come back as DOS numbers, and an open file is a descriptor of the C library
// (on Windows one over a Win32 handle), so the services above hold an int either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

enum class Kind : std::uint8_t { File, Directory, Other };

// What a folder was when it was read: which folder it is, and its change times. Equal
// stamps of the same folder mean nothing in it changed in between.
struct FolderStamp {
    std::uint64_t volume = 0;
    std::uint64_t identity = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
    bool sameFolder(const FolderStamp& other) const { return volume == other.volume && identity == other.identity; }
    bool operator==(const FolderStamp& other) const = default;
};

// Whether a name reaches a file through a folder (it holds the host's separator),
// rather than naming an entry of the current folder.
bool isPath(std::string_view name);

// Receives the entries of a folder as it is read: regular files and directories only
// (pipes, sockets and devices are no files of a FAT disk; a link counts as what it
// names, a dangling one not at all), never "." and "..". `hidden`: the host hides it.
class FolderSink {
public:
    virtual void entry(std::string_view name, Kind kind, bool hidden) = 0;

protected:
    ~FolderSink() = default;
};

// Reads the current folder into `sink`, its stamp taken before the names (a change
// made meanwhile shows as a change). Gives 0, or the DOS code of why it cannot be
// listed: 3 when it was removed, 5 when it cannot be read.
int listCurrentFolder(FolderStamp& stamp, FolderSink& sink);
// The current folder's stamp now; false when it cannot be had.
bool currentFolderStamp(FolderStamp& stamp);
// The stamp now of the folder listCurrentFolder last read, asked of that folder itself
// rather than of a path (where the host can), so that noting the program's own change
// costs no path look-up; false when it cannot be had.
bool listedFolderStamp(FolderStamp& stamp);
// 0 when the current folder can be listed, else the DOS code of why not (3 or 5).
int currentFolderFailure();
// The host's absolute path of the current folder, as it is; empty when unknown.
std::string currentFolderPath();
// Makes a folder the current one: 0, or the DOS code of why not (3 for a folder that
// is not there).
int changeCurrentFolder(const std::string& path);

// What an entry is now: its kind, its size (files; 0 else) and whether the user's
// writes to it are refused (marked read-only, or not writable by its owner).
struct Status {
    Kind kind = Kind::Other;
    std::int64_t size = 0;
    bool readOnly = false;
};
// Links followed; false when there is no such entry (or it cannot be asked about).
bool statusOf(const char* path, Status& status);
bool statusOfOpen(int fd, Status& status);

// Opens an existing host file for reading; a directory is refused, as DOS refuses it.
// Links are followed. Gives the descriptor, or the DOS code of the failure negated.
int openExisting(const std::string& hostName);
// Opens for reading a file the directory listing showed as a regular file, with no
// further questions. It stays non-blocking: a pipe or device put in its place since
// the listing fails its reads (or ends at once) rather than waiting, and a directory
// fails them with 5.
int openListedFile(const std::string& hostName);

// Reads at most `size` bytes: how many (0 at the end), Interrupted when a signal cut
// the wait short (the caller looks at Ctrl-Break and tries again), or the DOS code of
// the failure negated.
inline constexpr std::int64_t Interrupted = -1'000'000;
std::int64_t readSome(int fd, void* buffer, std::size_t size);
// The same from `position`, which the descriptor's own position does not follow.
std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t position);
// Moves the descriptor's position; 0 or the DOS code of the failure.
int seekTo(int fd, std::int64_t position);
// 0, or the DOS code of a failure the host reported only at the close.
int closeFile(int fd);

// The permissions a file copied from the one open on `fd` may have at most: each class
// of users keeps its bits only where it may read the source. All of them where the
// host has no such classes.
unsigned readersLimitOf(int fd);

// A file written under a temporary name beside the one it replaces, so that the name
// only ever holds the earlier file or the whole new one.
struct Replacement {
    int fd = -1;
    std::string target;
    std::string temporary;  // empty when the target is written in place (a device or a pipe)
    // Forced to the disk before it takes the name. A file the program can always make
    // again (a listing) skips that, the costliest step of writing it: a crash soon
    // after may leave the name with the earlier file or an empty one, and running the
    // program again makes it anew.
    bool durable = true;
};

// Starts writing `hostName` anew. Never goes through a symbolic link: a link there
// (to a file, dangling, or anyone's) is refused with 5 and nothing is changed, as are a
// directory and a file marked read-only (whoever runs the program) or not writable by
// the user. The temporary file is created exclusively, never through a link, with the
// permissions of the file it replaces, and never more than `permissionLimit` allows
// (a file made from another is no more readable than that one). Gives 0 or the DOS
// code of the failure.
int beginReplacement(const std::string& hostName, Replacement& replacement, unsigned permissionLimit = 07777);
// Puts the written file in place of the target: 0, or the DOS code of the failure
// (101 when the data did not reach the disk), in which case the target is as it was
// and the temporary file is gone.
int commitReplacement(Replacement& replacement);
// Gives the new file up; the target stays as it was.
void abandonReplacement(Replacement& replacement);

// Erases a file without going through a symbolic link: a link, a directory and a
// file marked read-only are refused with 5. Gives 0 or the DOS code of the failure.
int eraseHostFile(const std::string& hostName);
// Removes a file by name, as it is, nothing asked and nothing reported. Safe in the
// handlers of the signals that end the program.
void removeQuietly(const char* hostName);

// The printer file or device: opened for appending, created when missing, never
// blocking the program. Gives 0 or the DOS code; `noReaderYet` is set (and 2 given)
// when it is a pipe nobody reads yet, which may be tried again later.
int openForAppending(const char* path, int& fd, bool& noReaderYet);
// Hands over what the descriptor takes of `size` bytes now. `written` gets the count;
// false with `wouldBlock` set when it takes nothing for now (wait and try again), false
// alone when it failed (a reader that has gone is a failure, never a signal that ends
// the program).
bool writeSome(int fd, const char* data, std::size_t size, std::size_t& written, bool& wouldBlock);
// Waits until the descriptor may take bytes again, or `milliseconds` passed (-1 or a
// descriptor of -1: only the time).
void waitWritable(int fd, int milliseconds);

// Whether the descriptor is a terminal (on Windows: a console).
bool isTerminal(int fd);

}  // namespace platform::host
