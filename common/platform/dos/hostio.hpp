// Small host I/O helpers of the DOS file services.
#pragma once

#include <cstddef>
#include <string>

namespace platform::hostio {

// Opens an existing host file for reading; a directory is refused, as DOS refuses it.
// Links are followed. Gives the descriptor, or the DOS code of the failure negated.
int openExisting(const std::string& hostName);
// Opens for reading a file the directory listing showed as a regular file, with no
// further questions. It stays non-blocking: a pipe or device put in its place since
// the listing fails its reads (or ends at once) rather than waiting, and a directory
// fails them with 5.
int openListedFile(const std::string& hostName);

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

}  // namespace platform::hostio
